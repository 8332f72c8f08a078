// GPU kernel of the YUVA view copy (compiled through CUDA_Compile_ALL.cu).
#include "effect/common/CopyYuva_Pixel.h"

VMFX_CUDA_KERNEL(kernel_CopyYUVA, KCopyYuva)
