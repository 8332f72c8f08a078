// GPU kernel of Opacity (compiled through CUDA_Compile_ALL.cu).
#include "effect/opacity/SubEffect_Opacity_Pixel.h"

VMFX_CUDA_KERNEL(kernel_SubEffect_Opacity, KSubEffectOpacity)
