// GPU kernels of Shine (compiled through CUDA_Compile_ALL.cu).
#include "effect/shine/SubEffect_ShiningText_Pixel.h"

VMFX_CUDA_KERNEL(kernel_SubEffect_ShiningText_JudgeTextOrNoTextPixels, KShineJudgeText)
VMFX_CUDA_KERNEL(
    kernel_SubEffect_ShiningText_SetBrightPixelsOnTextPixels_andSetDrakPixelsOnNoTextPixels,
    KShineSetBright)
VMFX_CUDA_KERNEL(kernel_SubEffect_ShiningText_ClipAndEmphasizeBrightness, KShineClip)
VMFX_CUDA_KERNEL(kernel_SubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels,
                 KShineJudgeTransparent)
VMFX_CUDA_KERNEL(kernel_SubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha, KShineApply)
