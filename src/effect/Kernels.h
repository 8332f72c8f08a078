#pragma once
// Every GPU kernel of the image operations, as the devices see it.
#include "gpu/KernelInfo.h"

extern const gpu::KernelInfo kKernel_ConvertYuyvA8_toYUVA;
extern const gpu::KernelInfo kKernel_ConvertYUVA_toYuyvA8;
extern const gpu::KernelInfo kKernel_AlphaBlend_NoRestrict;
