#pragma once
// Per-pixel routines of Shine. The work images serve as planes of one 32-bit value per pixel
// (same field views and element strides as YUVA): text flags (int), brightness (float) and
// transparent flags (int). Every texture is point-filtered and returns element values: bytes
// 0..255 for YUVA, the float for the brightness plane; a flag plane is read as its four bytes,
// the flag being the low one.
#include "effect/common/SubEffectPixel.h"

struct SShiningTextParams_ApplyBrightnessToResultYUYVAndAlpha {
    int glowTargetMode; // 0: halo on transparent-flag pixels; otherwise on non-text pixels
    int glowAlphaGain;  // tenths: halo alpha = min(2 * brightness * gain / 10, 255)
    int shineColorY;    // not read
    int shineColorU;
    int shineColorV;
    float strength; // 0 .. 0.9
};
static_assert(sizeof(SShiningTextParams_ApplyBrightnessToResultYUYVAndAlpha) == 24,
              "the apply record is 24 bytes");

template <class T> VMFX_HD T* PlaneRow(T* base, int stridePer4, int y) {
    return base + static_cast<long long>(stridePer4) * y;
}

VMFX_HD int ClampTrunc_0to255(float value) {
    return static_cast<int>(value > 0.f ? (value < 255.f ? value : 255.f) : 0.f);
}

// The straight (not premultiplied) value of a component, 0 .. 255; `center` is 16 for Y and 128
// for U and V. Premultiplied by alpha a (1 .. 255).
VMFX_HD int StraightOf(float component, float center, float a) {
    return ClampTrunc_0to255((component - center) * 255.f / a + center + 0.5f);
}

struct SShineJudgeTextArgs {
    int* pDst_forTargetField;
    int dst_stridePer4_forTargetField;
    int width;
    int height;
    int textPixelDetect_YThreshold;
    int textPixelDetect_alpha8Threshold;
    STextureRef texJudgeTextOrNot_srcYUVA;
};

// kernel_SubEffect_ShiningText_JudgeTextOrNoTextPixels: opaque enough and bright enough.
struct KShineJudgeText {
    using Args = SShineJudgeTextArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    // The flag of a source pixel s (element values).
    static VMFX_HD int FlagOf(const Args& a, const VFloat4& s) {
        int flag = 0;
        if (s.w >= static_cast<float>(a.textPixelDetect_alpha8Threshold)) {
            const int ys = s.w > 0.f ? StraightOf(s.x, 16.f, s.w) : 16;
            flag = ys >= a.textPixelDetect_YThreshold ? 1 : 0;
        }
        return flag;
    }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const VFloat4 s = Tex::Read4(a.texJudgeTextOrNot_srcYUVA, static_cast<float>(x) + 0.5f,
                                     static_cast<float>(y) + 0.5f);
        PlaneRow(a.pDst_forTargetField, a.dst_stridePer4_forTargetField, y)[x] = FlagOf(a, s);
    }
};

struct SShineSetBrightArgs {
    float* pDst_forTargetField;
    int dst_stridePer4_forTargetField;
    int width;
    int height;
    STextureRef texSetBrightOrDrak_textOrNot;
};

// kernel_SubEffect_ShiningText_SetBrightPixelsOnTextPixels_andSetDrakPixelsOnNoTextPixels.
struct KShineSetBright {
    using Args = SShineSetBrightArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    // The seed of the glow for a text flag read as its low byte.
    static VMFX_HD float BrightnessOf(float flag) { return flag != 0.f ? 128.f : 0.f; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const float flag = Tex::Read4(a.texSetBrightOrDrak_textOrNot, static_cast<float>(x) + 0.5f,
                                      static_cast<float>(y) + 0.5f)
                               .x;
        PlaneRow(a.pDst_forTargetField, a.dst_stridePer4_forTargetField, y)[x] = BrightnessOf(flag);
    }
};

struct SShineClipArgs {
    float* pSrcDst_forTargetField;
    int srcDst_stridePer4_forTargetField;
    int width;
    int height;
    float brightnessLowThresholdAfterBlur;
    float brightnessHighThresholdAfterBlur;
};

// kernel_SubEffect_ShiningText_ClipAndEmphasizeBrightness: in place, no texture.
struct KShineClip {
    using Args = SShineClipArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        float* p = PlaneRow(a.pSrcDst_forTargetField, a.srcDst_stridePer4_forTargetField, y) + x;
        const float low = a.brightnessLowThresholdAfterBlur;
        const float high = a.brightnessHighThresholdAfterBlur;
        const float v = *p;
        if (v <= low)
            *p = 0.f;
        else if (v >= high)
            *p = 255.f;
        else
            *p = (v - low) * 255.f / (high - low);
    }
};

struct SShineJudgeTransparentArgs {
    int* pDst;
    int dst_stridePer4;
    int width;
    int height;
    int srcAlpha8ThresholdAtApplyResult;
    STextureRef texJudgeTransparent_srcYUVA;
};

// kernel_SubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels.
struct KShineJudgeTransparent {
    using Args = SShineJudgeTransparentArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    static VMFX_HD int FlagOf(const Args& a, float alpha) {
        return alpha < static_cast<float>(a.srcAlpha8ThresholdAtApplyResult) ? 1 : 0;
    }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const float alpha = Tex::Read4(a.texJudgeTransparent_srcYUVA, static_cast<float>(x) + 0.5f,
                                       static_cast<float>(y) + 0.5f)
                                .w;
        PlaneRow(a.pDst, a.dst_stridePer4, y)[x] = FlagOf(a, alpha);
    }
};

struct SShineApplyArgs {
    SYuva* pDstYUVA;
    int dst_stridePer4;
    int width;
    int height;
    SShiningTextParams_ApplyBrightnessToResultYUYVAndAlpha params;
    STextureRef texApplyBrightness_srcYUVA;
    STextureRef texApplyBrightness_shiningBrightnesses;
    STextureRef texApplyBrightness_srcTextOrNoTextPixels;
    STextureRef texApplyBrightness_srcTransparentOrNoTransparentPixels;
};

// halo alpha of a transparent pixel: trunc(min(2 * b * gain / 10, 255)).
VMFX_HD int ConvertBrightnessToAlpha8_forTransparentPixel(float brightness, int gain) {
    const float g = 2.f * brightness * static_cast<float>(gain) * 0.1f;
    return SaturatingTrunc(g < 255.f ? g : 255.f);
}

// kernel_SubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha.
struct KShineApply {
    using Args = SShineApplyArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    // The halo of alpha g laid over source pixel s (element values).
    static VMFX_HD SYuva Halo(const SShiningTextParams_ApplyBrightnessToResultYUYVAndAlpha& p,
                              const VFloat4& s, int g) {
        const float gf = static_cast<float>(g);
        // White in luma, the shine colour in chroma, premultiplied by the halo alpha.
        const int hY = ClampTrunc_0to255(gf * 239.f / 255.f + 16.5f);
        const int hU =
            ClampTrunc_0to255(static_cast<float>(p.shineColorU - 128) * gf / 255.f + 128.5f);
        const int hV =
            ClampTrunc_0to255(static_cast<float>(p.shineColorV - 128) * gf / 255.f + 128.5f);
        const float g1 = gf / 255.f;
        const float behind = 1.f - g1;
        const float black = 16.f / 255.f;
        const float neutral = 128.f / 255.f;
        VFloat4 r;
        r.x = ClampFloat_0to1((s.x / 255.f - black) * behind + static_cast<float>(hY) / 255.f);
        r.y = ClampFloat_0to1((s.y / 255.f - neutral) * behind + static_cast<float>(hU) / 255.f);
        r.z = ClampFloat_0to1((s.z / 255.f - neutral) * behind + static_cast<float>(hV) / 255.f);
        r.w = ClampFloat_0to1(s.w / 255.f * behind + g1);
        return YuvaOfUnit(r);
    }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const float u = static_cast<float>(x) + 0.5f;
        const float v = static_cast<float>(y) + 0.5f;
        const auto& p = a.params;
        const VFloat4 s = Tex::Read4(a.texApplyBrightness_srcYUVA, u, v);
        const float b = Tex::Read1(a.texApplyBrightness_shiningBrightnesses, u, v);
        SYuva* out = RowOf(a.pDstYUVA, a.dst_stridePer4, y) + x;
        const SYuva source{static_cast<std::uint8_t>(s.x), static_cast<std::uint8_t>(s.y),
                           static_cast<std::uint8_t>(s.z), static_cast<std::uint8_t>(s.w)};
        // Written so that a NaN brightness or strength leaves the source as it is.
        if (!(b >= 0.5f / 255.f) || !(p.strength != 0.f) || !(p.strength == p.strength)) {
            *out = source;
            return;
        }
        bool halo;
        if (p.glowTargetMode == 0)
            halo =
                Tex::Read4(a.texApplyBrightness_srcTransparentOrNoTransparentPixels, u, v).x != 0.f;
        else
            halo = Tex::Read4(a.texApplyBrightness_srcTextOrNoTextPixels, u, v).x == 0.f;
        if (halo) {
            *out = Halo(p, s, ConvertBrightnessToAlpha8_forTransparentPixel(b, p.glowAlphaGain));
            return;
        }
        // Brighten and tint the straight colour, then premultiply again with the same alpha.
        int ys = 16, us = 128, vs = 128;
        if (s.w > 0.f) {
            ys = StraightOf(s.x, 16.f, s.w);
            us = StraightOf(s.y, 128.f, s.w);
            vs = StraightOf(s.z, 128.f, s.w);
        }
        int yn =
            p.strength >= 0.2f
                ? SaturatingTrunc(static_cast<float>(ys) + b)
                : SaturatingTrunc(static_cast<float>(ys) + b * (1.f - 4.f * (0.2f - p.strength)));
        yn = yn < 255 ? yn : 255;
        const float w = b / 255.f * p.strength;
        const int un = SaturatingTrunc(static_cast<float>(us) * (1.f - w) +
                                       static_cast<float>(p.shineColorU) * w);
        const int vn = SaturatingTrunc(static_cast<float>(vs) * (1.f - w) +
                                       static_cast<float>(p.shineColorV) * w);
        SYuva r;
        r.y = static_cast<std::uint8_t>(
            ClampTrunc_0to255((static_cast<float>(yn) - 16.f) * s.w / 255.f + 16.5f));
        r.u = static_cast<std::uint8_t>(
            ClampTrunc_0to255((static_cast<float>(un) - 128.f) * s.w / 255.f + 128.5f));
        r.v = static_cast<std::uint8_t>(
            ClampTrunc_0to255((static_cast<float>(vn) - 128.f) * s.w / 255.f + 128.5f));
        r.a = source.a;
        *out = r;
    }
};
