// One KernelInfo per kernel: its name, argument record, the software device's block runner and,
// when the build has a GPU compiler, the compiled entry point from CUDA_Compile_ALL.cu.
#include "effect/Kernels.h"

#include "effect/blend/AlphaBlend_Pixel.h"
#include "effect/common/KernelRunners.h"
#include "effect/conversion/Image_YuvaCUDA_Pixel.h"

#if defined(VMFX_HAVE_CUDA)
#define VMFX_KERNEL_INFO(info, kernel, K)                                                          \
    const void* CudaEntry_##kernel();                                                              \
    const gpu::KernelInfo info = {#kernel, sizeof(K::Args), &SimKernelBlock<K>,                    \
                                  &CudaEntry_##kernel};
#else
#define VMFX_KERNEL_INFO(info, kernel, K)                                                          \
    const gpu::KernelInfo info = {#kernel, sizeof(K::Args), &SimKernelBlock<K>, nullptr};
#endif

VMFX_KERNEL_INFO(kKernel_ConvertYuyvA8_toYUVA, kernel_ConvertYuyvA8_toYUVA, KConvertYuyvA8ToYuva)
VMFX_KERNEL_INFO(kKernel_ConvertYUVA_toYuyvA8, kernel_ConvertYUVA_toYuyvA8, KConvertYuvaToYuyvA8)
VMFX_KERNEL_INFO(kKernel_AlphaBlend_NoRestrict, kernel_AlphaBlend_NoRestrict, KAlphaBlendNoRestrict)
