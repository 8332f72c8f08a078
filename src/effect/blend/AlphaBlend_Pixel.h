#pragma once
// Per-pixel routine of the layer blend: the premultiplied "over" operator in the offset
// representation. The upper pixel is added as stored and the lower one shows through by the
// upper one's transparency. Both pixels are read before the result is written, so the
// destination may be the upper or the lower image. Strides count bytes.
#include "pixel/PixelFormats.h"

struct SAlphaBlendArgs {
    SYuva* pDst_YUVA;
    int dst_stride;
    const SYuva* pSrcUpperLayer_YUVA;
    int srcUpperLayer_stride;
    const SYuva* pSrcLowerLayer_YUVA;
    int srcLowerLayer_stride;
    int width;
    int height;
};

struct KAlphaBlendNoRestrict {
    using Args = SAlphaBlendArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const SYuva u = LoadPixel(ByteRowOf(a.pSrcUpperLayer_YUVA, a.srcUpperLayer_stride, y) + x);
        const SYuva l = LoadPixel(ByteRowOf(a.pSrcLowerLayer_YUVA, a.srcLowerLayer_stride, y) + x);
        const float k = Math::Div(static_cast<float>(255 - u.a), 255.f);
        SYuva out;
        out.y = static_cast<std::uint8_t>(
            ClampInt_0to255(static_cast<int>(float(l.y - 16) * k + float(u.y) + 0.5f)));
        out.u = static_cast<std::uint8_t>(
            ClampInt_0to255(static_cast<int>(float(l.u - 128) * k + float(u.u) + 0.5f)));
        out.v = static_cast<std::uint8_t>(
            ClampInt_0to255(static_cast<int>(float(l.v - 128) * k + float(u.v) + 0.5f)));
        out.a = static_cast<std::uint8_t>(
            ClampInt_0to255(static_cast<int>(float(l.a) * k + float(u.a) + 0.5f)));
        StorePixel(ByteRowOf(a.pDst_YUVA, a.dst_stride, y) + x, out);
    }
};
