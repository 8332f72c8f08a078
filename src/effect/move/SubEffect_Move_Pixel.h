#pragma once
// Per-pixel routine of Move: the view shifted by a sub-pixel offset with bilinear resampling;
// every destination pixel whose source falls outside the view becomes transparent (no partial
// coverage at the edge). Strides count YUVA elements.
#include "effect/common/SubEffectPixel.h"

struct SMoveParams {
    float offsetX; // view pixels, positive to the right
    float offsetY; // view pixels, positive downwards
};
static_assert(sizeof(SMoveParams) == 8, "SMoveParams is 8 bytes");

struct SSubEffectMoveArgs {
    SYuva* pDst;
    int dst_stridePer4;
    int width;
    int height;
    SMoveParams params;
    STextureRef texMove_src; // linear filter, normalised read
};

struct KSubEffectMove {
    using Args = SSubEffectMoveArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const float sx = static_cast<float>(x) - a.params.offsetX;
        const float sy = static_cast<float>(y) - a.params.offsetY;
        SYuva out = TransparentYuva();
        // Written so that a NaN position counts as outside.
        if (sx >= 0.f && sy >= 0.f && sx <= static_cast<float>(a.width - 1) &&
            sy <= static_cast<float>(a.height - 1))
            out = YuvaOfUnit(Tex::Read4(a.texMove_src, sx + 0.5f, sy + 0.5f));
        RowOf(a.pDst, a.dst_stridePer4, y)[x] = out;
    }
};
