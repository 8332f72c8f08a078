#pragma once
// CPU fetches specialised for a YUVA view read as normalised floats (the source texture of most
// image operations). Same arithmetic as CpuTextures, without the per-texel format dispatch, so
// the row loops stay tight: CpuYuvaLinear for linear-filtered textures, CpuYuvaPoint for point.
#include "effect/common/TextureRef.h"

#include <cstdint>

namespace cpu_yuva {
inline const std::uint8_t* TexelAt(const STextureRef& t, int i, int j) {
    return t.base + static_cast<long long>(t.pitchBytes) * j + static_cast<long long>(i) * 4;
}
} // namespace cpu_yuva

struct CpuYuvaLinear {
    static inline VFloat4 Read4(const STextureRef& t, float u, float v) {
        float fx = u - 0.5f;
        float fy = v - 0.5f;
        fx = fx > 0.f ? (fx < float(t.width - 1) ? fx : float(t.width - 1)) : 0.f;
        fy = fy > 0.f ? (fy < float(t.height - 1) ? fy : float(t.height - 1)) : 0.f;
        const int ix = static_cast<int>(fx);
        const int iy = static_cast<int>(fy);
        const int ix1 = ix + 1 < t.width ? ix + 1 : t.width - 1;
        const int iy1 = iy + 1 < t.height ? iy + 1 : t.height - 1;
        const float tx = fx - float(ix);
        const float ty = fy - float(iy);
        const std::uint8_t* p00 = cpu_yuva::TexelAt(t, ix, iy);
        const std::uint8_t* p10 = cpu_yuva::TexelAt(t, ix1, iy);
        const std::uint8_t* p01 = cpu_yuva::TexelAt(t, ix, iy1);
        const std::uint8_t* p11 = cpu_yuva::TexelAt(t, ix1, iy1);
        float r[4];
        for (int c = 0; c < 4; ++c) {
            const float top = float(p00[c]) * (1.f - tx) + float(p10[c]) * tx;
            const float bottom = float(p01[c]) * (1.f - tx) + float(p11[c]) * tx;
            r[c] = (top * (1.f - ty) + bottom * ty) / 255.f;
        }
        return VFloat4{r[0], r[1], r[2], r[3]};
    }
};

struct CpuYuvaPoint {
    static inline int Index(float f, int size) {
        if (!(f == f))
            return 0;
        // floor() clamped into the view, without leaving the int range.
        return f < 1.f ? 0 : (f >= float(size) ? size - 1 : static_cast<int>(f));
    }
    static inline VFloat4 Read4(const STextureRef& t, float u, float v) {
        const std::uint8_t* p = cpu_yuva::TexelAt(t, Index(u, t.width), Index(v, t.height));
        return VFloat4{float(p[0]) / 255.f, float(p[1]) / 255.f, float(p[2]) / 255.f,
                       float(p[3]) / 255.f};
    }
};
