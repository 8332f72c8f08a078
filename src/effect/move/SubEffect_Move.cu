// GPU kernel of Move (compiled through CUDA_Compile_ALL.cu).
#include "effect/move/SubEffect_Move_Pixel.h"

VMFX_CUDA_KERNEL(kernel_SubEffect_Move, KSubEffectMove)
