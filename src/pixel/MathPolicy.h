#pragma once
// Maths policies of the per-pixel routines. The CPU path divides, takes roots and angles exactly;
// GPU kernels may use the processor's fast approximations (results may then differ by one step
// in a byte).
#include "pixel/Hd.h"

#include <math.h>

struct ExactMath {
    static VMFX_HD float Div(float a, float b) { return a / b; }
    static VMFX_HD float Rcp(float a) { return 1.f / a; }
    static VMFX_HD float Sqrt(float a) { return sqrtf(a); }
    static VMFX_HD float Sin(float a) { return sinf(a); }
    static VMFX_HD float Cos(float a) { return cosf(a); }
};

struct FastMath {
#if defined(__CUDA_ARCH__)
    static __device__ __forceinline__ float Div(float a, float b) {
        return __fdividef(a, b);
    }
    static __device__ __forceinline__ float Rcp(float a) {
        return __frcp_rn(a);
    }
    static __device__ __forceinline__ float Sqrt(float a) {
        return __fsqrt_rn(a);
    }
    static __device__ __forceinline__ float Sin(float a) {
        return __sinf(a);
    }
    static __device__ __forceinline__ float Cos(float a) {
        return __cosf(a);
    }
#else
    static VMFX_HD float Div(float a, float b) {
        return a / b;
    }
    static VMFX_HD float Rcp(float a) {
        return 1.f / a;
    }
    static VMFX_HD float Sqrt(float a) {
        return sqrtf(a);
    }
    static VMFX_HD float Sin(float a) {
        return sinf(a);
    }
    static VMFX_HD float Cos(float a) {
        return cosf(a);
    }
#endif
};

// float -> int toward zero without undefined behaviour: NaN gives 0, values beyond the int range
// give its ends (what the GPU's conversion does). For values that may come from a package.
VMFX_HD int SaturatingTrunc(float value) {
#if defined(__CUDA_ARCH__)
    return __float2int_rz(value);
#else
    if (!(value == value))
        return 0;
    if (value >= 2147483520.f)
        return 2147483647;
    if (value <= -2147483648.f)
        return -2147483647 - 1;
    return static_cast<int>(value);
#endif
}
