/*
 * Defines the argument block and per-pixel routine of Opacity. Each destination pixel is its
 * source pixel with every component scaled toward its neutral value by params.opacity, then
 * rounded and clamped to a byte. Width and Height give the row runner its grid. Pixel takes
 * texture and math policies but uses neither.
 */
#pragma once
// Per-pixel routine of Opacity: the premultiplied fade of the whole image, reading the source
// directly. Strides count bytes.
#include "pixel/PixelFormats.h"

struct SOpacityParams {
    float opacity; // "Opacity(%)" * 0.01
};
static_assert(sizeof(SOpacityParams) == 4, "SOpacityParams is 4 bytes");

struct SSubEffectOpacityArgs {
    SYuva* pDst_YUVA;
    int dst_YUVA_stride;
    const SYuva* pSrc_YUVA;
    int src_YUVA_stride;
    int width;
    int height;
    SOpacityParams params;
};

// trunc(clamp(v, 0, 255)); NaN gives 0.
VMFX_HD std::uint8_t ByteOfClamped255(float v) {
    return static_cast<std::uint8_t>(static_cast<int>(v > 0.f ? (v < 255.f ? v : 255.f) : 0.f));
}

struct KSubEffectOpacity {
    using Args = SSubEffectOpacityArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const SYuva s = ByteRowOf(a.pSrc_YUVA, a.src_YUVA_stride, y)[x];
        const float k = a.params.opacity;
        SYuva out;
        // Luma scales about 16 and chroma about 128, so black stays black and neutral chroma stays
        // neutral. With k = 0.5, y = 216 gives 200 * 0.5 + 16.5 = 116.5, which is stored as 116.
        out.y = ByteOfClamped255(float(s.y - 16) * k + 16.5f);
        out.u = ByteOfClamped255(float(s.u - 128) * k + 128.5f);
        out.v = ByteOfClamped255(float(s.v - 128) * k + 128.5f);
        // Alpha scales about 0, so k = 0 gives alpha 0 while luma and chroma fall to 16 and 128. A
        // k above 1 saturates at 255.
        out.a = ByteOfClamped255(float(s.a) * k + 0.5f);
        ByteRowOf(a.pDst_YUVA, a.dst_YUVA_stride, y)[x] = out;
    }
};
