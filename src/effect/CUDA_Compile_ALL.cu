// The one unit that compiles all GPU code. Each kernel takes its argument record as its one
// parameter and runs the per-pixel routine of its traits struct with the GPU's texture fetch and
// fast maths; CudaEntry_<kernel> hands the entry point to the real device.
#include "effect/blend/AlphaBlend_Pixel.h"
#include "effect/common/CudaTextures.cuh"
#include "effect/common/KernelThread.h"
#include "effect/conversion/Image_YuvaCUDA_Pixel.h"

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
#include "effect/blur/SubEffect_BlurAverage.cu"
#include "effect/common/CopyYuva.cu"
#include "effect/motionblur/SubEffect_MotionBlur.cu"
#include "effect/move/SubEffect_Move.cu"
#include "effect/opacity/SubEffect_Opacity.cu"
#include "effect/resize/SubEffect_Resize.cu"
#include "effect/rotate/SubEffect_Rotate.cu"
// Mask, wave, trail, shine.
#include "effect/mask/SubEffect_Mask.cu"
#include "effect/shine/SubEffect_ShiningText.cu"
#include "effect/trail/SubEffect_Trail.cu"
#include "effect/wave/SubEffect_Wave.cu"
