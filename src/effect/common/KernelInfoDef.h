#pragma once
// VMFX_DEFINE_KERNEL_INFO(info, kernel, K): the KernelInfo of one kernel of the image operations:
// its name, argument record, the software device's block runner and, when the build has a GPU
// compiler, the compiled entry point CudaEntry_<kernel> from CUDA_Compile_ALL.cu.
#include "effect/common/KernelRunners.h"
#include "gpu/KernelInfo.h"

#if defined(VMFX_HAVE_CUDA)
#define VMFX_DEFINE_KERNEL_INFO(info, kernel, K)                                                   \
    const void* CudaEntry_##kernel();                                                              \
    const gpu::KernelInfo info = {#kernel, sizeof(K::Args), &SimKernelBlock<K>,                    \
                                  &CudaEntry_##kernel};
#else
#define VMFX_DEFINE_KERNEL_INFO(info, kernel, K)                                                   \
    const gpu::KernelInfo info = {#kernel, sizeof(K::Args), &SimKernelBlock<K>, nullptr};
#endif
