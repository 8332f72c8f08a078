// GPU kernel of Resize (compiled through CUDA_Compile_ALL.cu).
#include "effect/resize/SubEffect_Resize_Pixel.h"

VMFX_CUDA_KERNEL(kernel_SubEffect_Resize, KSubEffectResize)
