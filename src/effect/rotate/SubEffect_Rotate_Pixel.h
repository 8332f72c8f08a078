#pragma once
// Per-pixel routine of 3D Rotate: the homography h0 .. h7 maps each destination pixel back to
// its source position (ProjectiveTransformation); positions outside the view are transparent,
// the others sampled bilinearly. On interlaced renders the homography works in frame rows.
// Strides count YUVA elements.
#include "effect/common/SubEffectPixel.h"

struct SSubEffectRotateArgs {
    SYuva* pDst;
    int dst_stridePer4;
    int width;
    int height;
    int IsInterlaced;
    float iH0, iH1, iH2, iH3, iH4, iH5, iH6, iH7;
    STextureRef texRotate_src; // linear filter, normalised read
};

// Source position of destination pixel (x, y) of the view.
template <class Math>
VMFX_HD void ProjectiveTransformation(const SSubEffectRotateArgs& a, int x, int y, float* sx,
                                      float* sy) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(a.IsInterlaced ? 2 * y : y);
    float d = a.iH6 * fx + a.iH7 * fy + 1.f;
    if (d == 0.f)
        d = 1e-5f;
    *sx = Math::Div(a.iH0 * fx + a.iH1 * fy + a.iH2, d);
    *sy = Math::Div(a.iH3 * fx + a.iH4 * fy + a.iH5, d);
    if (a.IsInterlaced)
        *sy = *sy / 2.f;
}

struct KSubEffectRotate {
    using Args = SSubEffectRotateArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        float sx = 0.f, sy = 0.f;
        ProjectiveTransformation<Math>(a, x, y, &sx, &sy);
        SYuva out = TransparentYuva();
        // Written so that a NaN position counts as outside.
        if (sx >= 0.f && sy >= 0.f && sx < static_cast<float>(a.width) &&
            sy < static_cast<float>(a.height))
            out = YuvaOfUnit(Tex::Read4(a.texRotate_src, sx + 0.5f, sy + 0.5f));
        RowOf(a.pDst, a.dst_stridePer4, y)[x] = out;
    }
};
