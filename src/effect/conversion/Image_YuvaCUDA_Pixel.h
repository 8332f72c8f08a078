#pragma once
// Per-pixel routines of the two border conversions, YUYV + A8 <-> YUVA. Each thread handles one
// YUYV element (a pixel pair), so YUYV, A8A8 and YUVA accesses are aligned 4-, 2- and 8-byte
// accesses. Strides count elements.
#include "pixel/PixelFormats.h"

struct SConvertYuyvA8ToYuvaArgs {
    SYuva* pDstYUVA;
    int dstYUVA_stride_elementCount;
    const SYuyv* pSrcYUYV;
    int srcYUYV_stride_elementCount;
    const SA8A8* pSrcA8A8;
    int srcA8A8_stride_elementCount;
    int width_per2;
    int height;
};

struct SConvertYuvaToYuyvA8Args {
    SYuyv* pDstYUYV;
    int dstYUYV_stride_elementCount;
    SA8A8* pDstA8A8;
    int dstA8A8_stride_elementCount;
    const SYuva* pSrcYUVA;
    int srcYUVA_stride_elementCount;
    int cutRenderResultToSafeColor;
    int width_per2;
    int height;
};

// kernel_ConvertYuyvA8_toYUVA: both pixels take the pair's chroma, then the clamp by their own
// alpha; there is no chroma interpolation.
struct KConvertYuyvA8ToYuva {
    using Args = SConvertYuyvA8ToYuvaArgs;
    static VMFX_HD int Width(const Args& a) { return a.width_per2; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const SYuyv s = LoadPixel(RowOf(a.pSrcYUYV, a.srcYUYV_stride_elementCount, y) + x);
        const SA8A8 alpha = LoadPixel(RowOf(a.pSrcA8A8, a.srcA8A8_stride_elementCount, y) + x);
        const float a0 = Math::Div(static_cast<float>(alpha.a0), 255.f);
        const float a1 = Math::Div(static_cast<float>(alpha.a1), 255.f);
        SYuva* dst = RowOf(a.pDstYUVA, a.dstYUVA_stride_elementCount, y) + 2 * x;
        StorePixel(dst, ClampYUV_byAlpha(SYuva{s.y0, s.u, s.v, alpha.a0}, a0));
        StorePixel(dst + 1, ClampYUV_byAlpha(SYuva{s.y1, s.u, s.v, alpha.a1}, a1));
    }
};

// The "Safe Color" cut: luma into 16 .. 16 + 219 a per pixel, chroma into
// ceil(128 - 112 am) .. floor(128 + 112 am) with am the pair's smaller opacity.
template <class Math>
VMFX_HD void CutYUV_toSafeColor(int& y0, int& y1, int& u, int& v, int alpha0, int alpha1) {
    const float a0 = Math::Div(static_cast<float>(alpha0), 255.f);
    const float a1 = Math::Div(static_cast<float>(alpha1), 255.f);
    y0 = MinInt(static_cast<int>(16.f + 219.f * a0), MaxInt(16, y0));
    y1 = MinInt(static_cast<int>(16.f + 219.f * a1), MaxInt(16, y1));
    const float am = Math::Div(static_cast<float>(MinInt(alpha0, alpha1)), 255.f);
    // Both bounds lie in 16 .. 240, where truncation is floor and ceil is one more unless exact.
    const float lowBound = 128.f - 112.f * am;
    const int lowTrunc = static_cast<int>(lowBound);
    const int low = lowTrunc + static_cast<int>(static_cast<float>(lowTrunc) < lowBound);
    const int high = static_cast<int>(128.f + 112.f * am);
    u = MinInt(high, MaxInt(low, u));
    v = MinInt(high, MaxInt(low, v));
}

// kernel_ConvertYUVA_toYuyvA8: clamp each pixel, average the chroma pair (halves rounded up),
// optionally cut to safe colours.
struct KConvertYuvaToYuyvA8 {
    using Args = SConvertYuvaToYuyvA8Args;
    static VMFX_HD int Width(const Args& a) { return a.width_per2; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const SYuva* src = RowOf(a.pSrcYUVA, a.srcYUVA_stride_elementCount, y) + 2 * x;
        const SYuva s0 = LoadPixel(src);
        const SYuva s1 = LoadPixel(src + 1);
        const SYuva p0 = ClampYUV_byAlpha(s0, Math::Div(static_cast<float>(s0.a), 255.f));
        const SYuva p1 = ClampYUV_byAlpha(s1, Math::Div(static_cast<float>(s1.a), 255.f));
        int y0 = p0.y;
        int y1 = p1.y;
        int u = (p0.u + p1.u + 1) >> 1;
        int v = (p0.v + p1.v + 1) >> 1;
        // Computed either way and then chosen, so that CPU row loops stay branch-free vectors.
        int cutY0 = y0, cutY1 = y1, cutU = u, cutV = v;
        CutYUV_toSafeColor<Math>(cutY0, cutY1, cutU, cutV, p0.a, p1.a);
        const int keepCut = -static_cast<int>(a.cutRenderResultToSafeColor == 1);
        y0 = (cutY0 & keepCut) | (y0 & ~keepCut);
        y1 = (cutY1 & keepCut) | (y1 & ~keepCut);
        u = (cutU & keepCut) | (u & ~keepCut);
        v = (cutV & keepCut) | (v & ~keepCut);
        StorePixel(RowOf(a.pDstYUYV, a.dstYUYV_stride_elementCount, y) + x,
                   SYuyv{static_cast<std::uint8_t>(y0), static_cast<std::uint8_t>(u),
                         static_cast<std::uint8_t>(y1), static_cast<std::uint8_t>(v)});
        StorePixel(RowOf(a.pDstA8A8, a.dstA8A8_stride_elementCount, y) + x, SA8A8{p0.a, p1.a});
    }
};
