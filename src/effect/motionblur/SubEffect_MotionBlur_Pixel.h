#pragma once
// Per-pixel routine of After Image and Motion Blur: the destination holds the operation's
// previous result and receives, in place, that result mixed with the current source pixel.
// Alpha is rounded down, so that repeated fading reaches 0. Strides count YUVA elements.
#include "effect/common/SubEffectPixel.h"

struct SMotionBlurParams {
    int preMultiplyMode;  // 1 for Motion Blur, 0 for After Image
    float previousWeight; // weight k of the previous result, 0..1
    float reserved;       // 1.0 in the normal mode, 0.0 in the premultiply mode; not read
};
static_assert(sizeof(SMotionBlurParams) == 12, "SMotionBlurParams is 12 bytes");

struct SSubEffectMotionBlurArgs {
    SYuva* pDstAndPreviousResult_YUVA;
    int dstAndPreviousResult_YUVA_stridePer4;
    int width;
    int height;
    SMotionBlurParams params;
    STextureRef texMotionBlur_src_normalized; // point filter, normalised read
};

// Premultiplied mix: r = p k + c (1 - k).
VMFX_HD VFloat4 MotionBlur_AlphaBlend_PreMultiplyAlpha(VFloat4 p, VFloat4 c, float k) {
    const float l = 1.f - k;
    return VFloat4{p.x * k + c.x * l, p.y * k + c.y * l, p.z * k + c.z * l, p.w * k + c.w * l};
}

// The previous result faded towards transparent by k, the current pixel laid over it.
VMFX_HD VFloat4 MotionBlur_AlphaBlend(VFloat4 p, VFloat4 c, float k) {
    const float black = 16.f / 255.f;
    const float neutral = 128.f / 255.f;
    const VFloat4 q{(p.x - black) * k + black, (p.y - neutral) * k + neutral,
                    (p.z - neutral) * k + neutral, p.w * k};
    const float t = 1.f - c.w;
    return VFloat4{(q.x - black) * t + c.x, (q.y - neutral) * t + c.y, (q.z - neutral) * t + c.z,
                   q.w * t + c.w};
}

struct KSubEffectMotionBlur {
    using Args = SSubEffectMotionBlurArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        SYuva* dst =
            RowOf(a.pDstAndPreviousResult_YUVA, a.dstAndPreviousResult_YUVA_stridePer4, y) + x;
        const VFloat4 c = Tex::Read4(a.texMotionBlur_src_normalized, static_cast<float>(x) + 0.5f,
                                     static_cast<float>(y) + 0.5f);
        const SYuva prev = *dst;
        const VFloat4 p{Math::Div(float(prev.y), 255.f), Math::Div(float(prev.u), 255.f),
                        Math::Div(float(prev.v), 255.f), Math::Div(float(prev.a), 255.f)};
        const float k = a.params.previousWeight;
        const VFloat4 r = a.params.preMultiplyMode == 1
                              ? MotionBlur_AlphaBlend_PreMultiplyAlpha(p, c, k)
                              : MotionBlur_AlphaBlend(p, c, k);
        SYuva out;
        out.a = static_cast<std::uint8_t>(static_cast<int>(ClampFloat_0to1(r.w) * 255.f));
        out.y = ByteOfUnit(ClampFloat_0to1(r.x));
        out.u = ByteOfUnit(ClampFloat_0to1(r.y));
        out.v = ByteOfUnit(ClampFloat_0to1(r.z));
        *dst = ClampYUV_byAlpha(out, Math::Div(float(out.a), 255.f));
    }
};
