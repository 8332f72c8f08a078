// GPU kernels of Trail (compiled through CUDA_Compile_ALL.cu).
#include "effect/trail/SubEffect_Trail_Pixel.h"

VMFX_CUDA_KERNEL(kernel_SubEffect_Trail_1, KSubEffectTrail1)
VMFX_CUDA_KERNEL(kernel_SubEffect_Trail_2, KSubEffectTrail2)
