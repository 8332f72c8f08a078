#pragma once
// Per-pixel routine of Wave: each column moves up and down by a sine of its horizontal position,
// sheared by the gradient about a centre row; whatever falls outside the view is transparent.
// Strides count YUVA elements.
#include "effect/common/SubEffectPixel.h"

struct SWaveParams {
    float amplitude;       // view rows
    float waveLength;      // view pixels; 0 leaves only the shear
    float phase;           // radians
    float gradient;        // radians
    float gradientCenterY; // view rows
};
static_assert(sizeof(SWaveParams) == 20, "SWaveParams is 20 bytes");

struct SSubEffectWaveArgs {
    SYuva* pDst;
    int dst_stridePer4;
    int width;
    int height;
    SWaveParams params;
    STextureRef texWave_src; // linear filter, normalised read
    // tan(gradient), constant over the launch; the launch routine computes it once.
    float tanGradient;
};

struct KSubEffectWave {
    using Args = SSubEffectWaveArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const float fy = static_cast<float>(y);
        const float sx = static_cast<float>(x) + a.tanGradient * (fy - a.params.gradientCenterY);
        float sy = fy;
        if (a.params.waveLength != 0.f)
            sy = fy - a.params.amplitude *
                          Math::Sin(Math::Div(sx * (2.f * 3.141593f), a.params.waveLength) +
                                    a.params.phase);
        SYuva out = TransparentYuva();
        // Written so that a NaN position counts as outside.
        if (sx >= 0.f && sy >= 0.f && sx <= static_cast<float>(a.width) &&
            sy <= static_cast<float>(a.height))
            out = YuvaOfUnit(Tex::Read4(a.texWave_src, sx + 0.5f, sy + 0.5f));
        RowOf(a.pDst, a.dst_stridePer4, y)[x] = out;
    }
};
