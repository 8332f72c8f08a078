// GPU kernel of Wave (compiled through CUDA_Compile_ALL.cu).
#include "effect/wave/SubEffect_Wave_Pixel.h"

VMFX_CUDA_KERNEL(kernel_SubEffect_Wave, KSubEffectWave)
