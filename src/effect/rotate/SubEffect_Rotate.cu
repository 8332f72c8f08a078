// GPU kernel of 3D Rotate (compiled through CUDA_Compile_ALL.cu).
#include "effect/rotate/SubEffect_Rotate_Pixel.h"

VMFX_CUDA_KERNEL(kernel_SubEffect_Rotate, KSubEffectRotate)
