// The one unit that compiles all GPU code. Each kernel takes its argument record as its one
// parameter and runs the per-pixel routine of its traits struct with the GPU's texture fetch and
// fast maths; CudaEntry_<kernel> hands the entry point to the real device.
#include "effect/AlphaBlend_Pixel.h"
#include "effect/CudaTextures.cuh"
#include "effect/Image_YuvaCUDA_Pixel.h"
#include "effect/KernelThread.h"

#define VMFX_CUDA_KERNEL(kernel, K)                                                                \
    __global__ void kernel(K::Args args) {                                                         \
        KernelThread<K, CudaTextures, FastMath>(                                                   \
            args, static_cast<int>(blockIdx.x * blockDim.x + threadIdx.x),                         \
            static_cast<int>(blockIdx.y * blockDim.y + threadIdx.y));                              \
    }                                                                                              \
    const void* CudaEntry_##kernel() {                                                             \
        return reinterpret_cast<const void*>(&kernel);                                             \
    }

VMFX_CUDA_KERNEL(kernel_ConvertYuyvA8_toYUVA, KConvertYuyvA8ToYuva)
VMFX_CUDA_KERNEL(kernel_ConvertYUVA_toYuyvA8, KConvertYuvaToYuyvA8)
VMFX_CUDA_KERNEL(kernel_AlphaBlend_NoRestrict, KAlphaBlendNoRestrict)

// Move, motion blur, opacity, box blurs, 3-D rotate, resize.
#include "effect/CopyYuva.cu"
#include "effect/SubEffect_BlurAverage.cu"
#include "effect/SubEffect_Move.cu"
#include "effect/SubEffect_Opacity.cu"
#include "effect/SubEffect_Rotate.cu"
#include "effect/SubEffect_Resize.cu"
#include "effect/SubEffect_MotionBlur.cu"
// Mask, wave, trail, shine.
#include "effect/SubEffect_Mask.cu"
#include "effect/SubEffect_ShiningText.cu"
#include "effect/SubEffect_Trail.cu"
#include "effect/SubEffect_Wave.cu"
