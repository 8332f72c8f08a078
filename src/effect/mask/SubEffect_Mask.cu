// GPU kernels of Mask (compiled through CUDA_Compile_ALL.cu).
#include "effect/mask/SubEffect_Mask_Pixel.h"

VMFX_CUDA_KERNEL(kernel_SubEffect_Mask, KSubEffectMask)
VMFX_CUDA_KERNEL(kernel_SubEffect_MaskBlur_column_radiusIndependent, KSubEffectMaskBlurColumn)
VMFX_CUDA_KERNEL(kernel_SubEffect_MaskBlur_row_radiusIndependent, KSubEffectMaskBlurRow)
VMFX_CUDA_KERNEL(kernel_SubEffect_ApplyMask, KSubEffectApplyMask)
