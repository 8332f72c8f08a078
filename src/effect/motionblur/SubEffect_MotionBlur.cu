// GPU kernel of After Image and Motion Blur (compiled through CUDA_Compile_ALL.cu).
#include "effect/motionblur/SubEffect_MotionBlur_Pixel.h"

VMFX_CUDA_KERNEL(kernel_SubEffect_MotionBlur, KSubEffectMotionBlur)
