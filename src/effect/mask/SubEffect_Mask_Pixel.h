#pragma once
// Per-pixel routines of Mask: a hard mask of a rotated rectangle into work image 1, its soft edge
// by a column pass (work 1 -> work 2) and a row pass (work 2 -> work 3), then the source faded
// by the mask. The work images carry the mask in their alpha byte only (Y, U, V are 0). Strides
// count YUVA elements.
#include "effect/common/SubEffectPixel.h"
#include "effect/mask/BoxAverageLine.h"

struct SMaskParams {
    int posX;          // rectangle centre, frame pixels
    int posY;          // rectangle centre, frame rows
    float sizeX;       // percent of the view width
    float sizeY;       // percent of the view height (doubled for fields)
    float angle;       // radians, within (-pi, pi)
    int inverse;       // 0: the rectangle is cut out; otherwise only the rectangle remains
    int blurRadius;    // soft edge, pixels
    float blurWeight;  // 1 / (2 * blurRadius + 1)
    int isInterlaced;  // rows of the view are every other frame row
    float aspectRatio; // pixel aspect of the pass
};
static_assert(sizeof(SMaskParams) == 40, "SMaskParams is 40 bytes");

struct SSubEffectMaskArgs {
    SYuva* pDst; // work image 1
    int dst_stridePer4;
    int width;
    int height;
    SMaskParams params;
    // Constant over the launch; the launch routine computes them once.
    float cosAngle;
    float sinAngle;
    int halfX; // trunc(sizeX * W / 200)
    int halfY; // trunc(sizeY * H / 200)
};

struct KSubEffectMask {
    using Args = SSubEffectMaskArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    // The offsets of pixel (x, y) from the centre along the rectangle's own axes.
    static VMFX_HD void Rotated(const Args& a, int x, int y, long long* rx, long long* ry) {
        const long long frameY = a.params.isInterlaced ? 2LL * y : y;
        const float dx = static_cast<float>(static_cast<long long>(x) - a.params.posX);
        const float dy = static_cast<float>(frameY - a.params.posY);
        // Exact division on every path: the mask is a threshold, a rounding step would move
        // its edge by a whole pixel.
        *rx = SaturatingTrunc(dx * a.cosAngle - dy * a.sinAngle / a.params.aspectRatio);
        *ry = SaturatingTrunc(dx * a.sinAngle * a.params.aspectRatio + dy * a.cosAngle);
    }

    // The four sides of the rectangle test (0: left, 1: right, 2: top, 3: bottom); "Inverse"
    // counts the sides themselves as inside.
    static VMFX_HD bool WithinSide(const Args& a, int side, long long rx, long long ry) {
        const long long v = side < 2 ? rx : ry;
        const long long h = side < 2 ? a.halfX : a.halfY;
        if (a.params.inverse == 0)
            return (side % 2 == 0) ? -h < v : v < h;
        return (side % 2 == 0) ? -h <= v : v <= h;
    }

    // The hard mask's alpha for pixel offsets inside (or outside) the rectangle.
    static VMFX_HD std::uint8_t AlphaOf(const Args& a, bool inside) {
        return (a.params.inverse == 0) == inside ? 0 : 255;
    }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        long long rx, ry;
        Rotated(a, x, y, &rx, &ry);
        const bool inside = WithinSide(a, 0, rx, ry) && WithinSide(a, 1, rx, ry) &&
                            WithinSide(a, 2, rx, ry) && WithinSide(a, 3, rx, ry);
        RowOf(a.pDst, a.dst_stridePer4, y)[x] = SYuva{0, 0, 0, AlphaOf(a, inside)};
    }
};

// One line of a mask pass: samples are the alpha of the input texture (normalised), results go
// to the alpha byte of the output with Y, U, V 0.
template <class Tex> struct SMaskBlurLine {
    const STextureRef* tex;
    SYuva* out;
    int outStepElements; // elements between consecutive samples of the output line
    int fixed;           // the column (vertical line) or row (horizontal line)
    bool vertical;

    VMFX_HD float Sample(int i) const {
        const float u = static_cast<float>(vertical ? fixed : i) + 0.5f;
        const float v = static_cast<float>(vertical ? i : fixed) + 0.5f;
        return Tex::Read4(*tex, u, v).w;
    }
    VMFX_HD void Store(int i, float average) const {
        out[static_cast<long long>(outStepElements) * i] =
            SYuva{0, 0, 0, ByteOfUnit(ClampFloat_0to1(average))};
    }
};

struct SSubEffectMaskBlurColumnArgs {
    SYuva* pDst; // work image 2
    int dst_stridePer4;
    int width;
    int height;
    int radius;
    int IsInterlaced;
    STextureRef texMask_work1; // point filter, normalised read
};

// kernel_SubEffect_MaskBlur_column_radiusIndependent: one thread per column.
struct KSubEffectMaskBlurColumn {
    using Args = SSubEffectMaskBlurColumnArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args&) { return 1; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int) {
        // Field rows are two frame rows apart: half the radius covers the same distance.
        const int r = a.IsInterlaced ? a.radius / 2 : a.radius;
        const SMaskBlurLine<Tex> line{&a.texMask_work1, a.pDst + x, a.dst_stridePer4, x, true};
        BoxAverageLine(line, a.height, r);
    }
};

struct SSubEffectMaskBlurRowArgs {
    SYuva* pDst; // work image 3
    int dst_stridePer4;
    int width;
    int height;
    int radius;
    float AspectRatio;
    STextureRef texMask_work2; // point filter, normalised read
};

// kernel_SubEffect_MaskBlur_row_radiusIndependent: one thread per row.
struct KSubEffectMaskBlurRow {
    using Args = SSubEffectMaskBlurRowArgs;
    static VMFX_HD int Width(const Args& a) { return a.height; }
    static VMFX_HD int Height(const Args&) { return 1; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int row, int) {
        const int r = SaturatingTrunc(static_cast<float>(a.radius) / a.AspectRatio);
        const SMaskBlurLine<Tex> line{&a.texMask_work2, RowOf(a.pDst, a.dst_stridePer4, row), 1,
                                      row, false};
        BoxAverageLine(line, a.width, r);
    }
};

struct SSubEffectApplyMaskArgs {
    SYuva* pDstYUVA;
    int dst_stridePer4;
    int width;
    int height;
    STextureRef texMask_src;   // point filter, normalised read
    STextureRef texMask_work3; // point filter, normalised read
};

// kernel_SubEffect_ApplyMask: the premultiplied fade of the source by the mask.
struct KSubEffectApplyMask {
    using Args = SSubEffectApplyMaskArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const float u = static_cast<float>(x) + 0.5f;
        const float v = static_cast<float>(y) + 0.5f;
        const float m = Tex::Read4(a.texMask_work3, u, v).w;
        SYuva* out = RowOf(a.pDstYUVA, a.dst_stridePer4, y) + x;
        // Fully cut: the fade below gives exactly the transparent pixel.
        if (m == 0.f) {
            *out = TransparentYuva();
            return;
        }
        const VFloat4 s = Tex::Read4(a.texMask_src, u, v);
        const float black = 16.f / 255.f;
        const float neutral = 128.f / 255.f;
        VFloat4 r;
        r.x = ClampFloat_0to1((s.x - black) * m + black);
        r.y = ClampFloat_0to1((s.y - neutral) * m + neutral);
        r.z = ClampFloat_0to1((s.z - neutral) * m + neutral);
        r.w = ClampFloat_0to1(s.w * m);
        *out = YuvaOfUnit(r);
    }
};
