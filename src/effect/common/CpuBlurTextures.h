#pragma once
// CPU fetch of the float planes the float blur reads (point filter, element values); same values
// as CpuTextures without its per-texel format dispatch.
#include "effect/common/TextureRef.h"

struct CpuFloatPoint {
    static inline int Index(float f, int size) {
        if (!(f == f))
            return 0;
        return f < 1.f ? 0 : (f >= float(size) ? size - 1 : static_cast<int>(f));
    }
    static inline float Read1(const STextureRef& t, float u, float v) {
        const auto* row = reinterpret_cast<const float*>(
            t.base + static_cast<long long>(t.pitchBytes) * Index(v, t.height));
        return row[Index(u, t.width)];
    }
};
