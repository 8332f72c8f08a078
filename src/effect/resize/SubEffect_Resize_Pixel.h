#pragma once
// Per-pixel routine of Resize: the view scaled about its centre by sizeX and sizeY through the
// inverse mapping, bilinear sampling (no prefilter when shrinking); outside the scaled image, or
// with a factor of 0, the pixel is transparent. Strides count YUVA elements.
#include "effect/common/SubEffectPixel.h"

struct SSubEffectResizeArgs {
    SYuva* pDst;
    int dst_stridePer4;
    int width;
    int height;
    float sizeX;
    float sizeY;
    STextureRef texResize_src; // linear filter, normalised read
};

struct KSubEffectResize {
    using Args = SSubEffectResizeArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        SYuva out = TransparentYuva();
        if (a.sizeX != 0.f && a.sizeY != 0.f) {
            const float w = static_cast<float>(a.width);
            const float h = static_cast<float>(a.height);
            const float sx =
                Math::Div(static_cast<float>(x), a.sizeX) - (Math::Rcp(a.sizeX) - 1.f) * w / 2.f;
            const float sy =
                Math::Div(static_cast<float>(y), a.sizeY) - (Math::Rcp(a.sizeY) - 1.f) * h / 2.f;
            // Written so that a NaN position counts as outside.
            if (sx >= 0.f && sy >= 0.f && sx < w && sy < h)
                out = YuvaOfUnit(Tex::Read4(a.texResize_src, sx + 0.5f, sy + 0.5f));
        }
        RowOf(a.pDst, a.dst_stridePer4, y)[x] = out;
    }
};
