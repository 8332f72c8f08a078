#pragma once
// Per-pixel routines of Trail. kernel_SubEffect_Trail_1 decides for every pixel whether a
// particle is there, how bright it is and which colour it has (straight colour in Y, U, V and
// alpha in A of the work image); kernel_SubEffect_Trail_2 smooths the work image slightly, shifts
// it by the sub-pixel drift and lays the source over it. All randomness is a fixed hash of cell
// coordinates, so a frame renders identically every time. Strides count YUVA elements.
//
// Divisions whose result is floored or truncated are exact on every path: a rounding step there
// would pick another particle cell or another source pixel.
#include "effect/common/SubEffectPixel.h"

#include <math.h>

struct STrailParams {
    float time;      // thirtieths of a second
    float rowOffset; // 1 for the second field of an interlaced frame
    float rowScale;  // 2 for interlaced frames
    int colorY;      // 512: the trailed content's own colour
    int colorU;
    int colorV;
    int opacity; // 0..255
    float lengthX;
    float lengthY;
    float speed;
    float density; // percent
    float particleSizeX;
    float particleSizeY;
};
static_assert(sizeof(STrailParams) == 52, "STrailParams is 52 bytes");

// A Y value that asks for the trailed content's colour.
inline constexpr int kTrailContentColor = 512;

// floor() as an int; NaN gives 0, values beyond the int range give its ends.
VMFX_HD int FloorToInt(float value) {
    return SaturatingTrunc(floorf(value));
}

// The fixed integer hash of a cell, a float in (0, 1]. The 32-bit arithmetic wraps by design;
// it is written unsigned so the wrap is defined, with the same bits as the signed form.
VMFX_HD float Noise2D(int ix, int iy) {
    std::uint32_t n = static_cast<std::uint32_t>(ix) + 8199u * static_cast<std::uint32_t>(iy);
    n = (n << 13) ^ n;
    const std::uint32_t v = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    // 1 - v / 2^31 rounded once: 2^31 - v is exact as an integer and the scale is a power of two.
    return static_cast<float>(0x80000000u - v) * (1.f / 2147483648.f);
}

// The index along one axis of the particle cell (s pixels wide) that contains v.
VMFX_HD int NoiseCellIndex(long long v, float s) {
    return FloorToInt(static_cast<float>(v) / s);
}

// The noise of the particle cell (sx x sy pixels) that contains (x, y).
VMFX_HD float Noise2D_size(long long x, long long y, float sx, float sy) {
    return Noise2D(NoiseCellIndex(x, sx), NoiseCellIndex(y, sy));
}

// A value within 0.013 below the next integer counts as that integer.
VMFX_HD float SnapNearInteger(float value) {
    const float whole = floorf(value);
    return value - whole > 0.987f ? whole + 1.f : value;
}

VMFX_HD float TrailMeanLength(const STrailParams& p) {
    return (fabsf(p.lengthX) + fabsf(p.lengthY)) / 2.f;
}

// The particle field scrolls along the trail direction over time.
VMFX_HD float CalcX_forNoise(float x, const STrailParams& p) {
    const float l = TrailMeanLength(p);
    const float value = l == 0.f ? x : x - p.time * p.speed * p.lengthX / l;
    return SnapNearInteger(value);
}
VMFX_HD float CalcY_forNoise(float y, const STrailParams& p) {
    const float l = TrailMeanLength(p);
    float value = y * p.rowScale + p.rowOffset;
    if (l != 0.f)
        value = value - p.time * p.speed * p.lengthY / l;
    return SnapNearInteger(value);
}

// The scrolled cell coordinates of column x and row y.
VMFX_HD int TrailCellX(int x, const STrailParams& p) {
    return FloorToInt(CalcX_forNoise(static_cast<float>(x), p));
}
VMFX_HD int TrailCellY(int y, const STrailParams& p) {
    return FloorToInt(CalcY_forNoise(static_cast<float>(y), p));
}

// Whether the noise cell (nx, ny) (NoiseCellIndex of the scrolled coordinates) holds a particle.
VMFX_HD bool IsParticleCell(int nx, int ny, const STrailParams& p) {
    return (100.f - p.density) * 0.01f < Noise2D(nx, ny);
}

VMFX_HD bool IsParticleCenter(int cx, int cy, const STrailParams& p) {
    return IsParticleCell(NoiseCellIndex(cx, p.particleSizeX), NoiseCellIndex(cy, p.particleSizeY),
                          p);
}

// Brightness of the particle in cell (cx, cy) at distance d from the content, before opacity.
VMFX_HD float CalcParticleBrightness(int cx, int cy, int d, const STrailParams& p) {
    const float sx = p.particleSizeX;
    const float sy = p.particleSizeY;
    const long long x = cx;
    const long long y = cy;
    float b = 1.f - Noise2D_size(x + 110, y + 276, sx, sy);
    b = b > 0.f ? b : 0.f;
    b = b * (1.f - 0.1f * static_cast<float>(d) * Noise2D_size(x + 66, y + 132, sx, sy));
    // Flicker that changes every half thirtieth of a second.
    const long long k = SaturatingTrunc(2.f * p.time + 0.5f);
    b = b + (Noise2D_size(x + k + 158, y + 210 - k, sx, sy) - 0.5f) * 0.3f;
    const float q = (p.lengthX == 0.f && p.lengthY == 0.f)
                        ? 1.f
                        : 2.4f / ((fabsf(p.lengthX) + fabsf(p.lengthY)) / 2.f);
    return 1.f - 1.05f * (1.f - (b - static_cast<float>(d) * q));
}

// How many samples the search back along the trail takes (at most 200).
VMFX_HD int TrailSearchSteps(const STrailParams& p) {
    const int n =
        SaturatingTrunc(sqrtf(p.lengthX * p.lengthX + p.lengthY * p.lengthY) / 4.7f + 0.5f);
    return n < 200 ? n : 200;
}

struct SSubEffectTrail1Args {
    SYuva* pDst; // the work image
    int dst_stridePer4;
    int width;
    int height;
    STrailParams params;
    STextureRef texTrail_src; // linear filter, normalised read
    // The search back along the trail, constant over the launch (TrailSearchOf).
    int searchSteps;
    float searchStepX;
    float searchStepY;
};

// Steps of the search back along the trail: n = min(200, round(length / 4.7)) samples, each
// (-lengthX / n, -(lengthY / rowScale) / n) further back; none below one step.
inline void TrailSearchOf(const STrailParams& p, SSubEffectTrail1Args* args) {
    args->searchSteps = TrailSearchSteps(p);
    args->searchStepX = 0.f;
    args->searchStepY = 0.f;
    if (args->searchSteps >= 1) {
        const float n = static_cast<float>(args->searchSteps);
        args->searchStepX = -p.lengthX / n;
        args->searchStepY = -(p.lengthY / p.rowScale) / n;
    }
}

struct KSubEffectTrail1 {
    using Args = SSubEffectTrail1Args;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    // GetDistanceFromNonTransparentPixel: walks back along the trail from (x, y) to the first
    // source pixel that is at least half opaque. False (nothing found) when none is.
    template <class Tex>
    static VMFX_HD bool GetDistanceFromNonTransparentPixel(const Args& a, int x, int y, int* d,
                                                           VFloat4* found) {
        const int n = a.searchSteps;
        const float stepX = a.searchStepX;
        const float stepY = a.searchStepY;
        const float startX = static_cast<float>(x) + 0.5f;
        const float startY = static_cast<float>(y) + 0.5f;
        for (int i = 0; i < n; ++i) {
            const int px = SaturatingTrunc(startX + stepX * static_cast<float>(i));
            const int py = SaturatingTrunc(startY + stepY * static_cast<float>(i));
            // Outside the view the sample is transparent and never ends the search.
            if (px < 0 || py < 0 || px >= a.width || py >= a.height)
                continue;
            const VFloat4 s = Tex::Read4(a.texTrail_src, static_cast<float>(px) + 0.5f,
                                         static_cast<float>(py) + 0.5f);
            if (s.w >= 0.5f) {
                *d = i;
                *found = s;
                return true;
            }
        }
        return false;
    }

    // The work pixel once the cell and the search are known: the particle alpha and, for the
    // content's colour, the found colour made straight again. c is the sample found (normalised).
    static VMFX_HD SYuva Particle(const STrailParams& p, int cx, int cy, bool particleCell,
                                  bool found, int d, VFloat4 c) {
        std::uint8_t alpha = 0;
        if (found && particleCell) {
            const float s = CalcParticleBrightness(cx, cy, d, p);
            alpha = static_cast<std::uint8_t>(static_cast<int>(
                ClampFloat_0to1(s * static_cast<float>(p.opacity) / 255.f) * 255.f));
        }
        SYuva colour = TransparentYuva();
        if (p.colorY == kTrailContentColor && c.w > 1.f / 255.f) {
            const float black = 16.f / 255.f;
            const float neutral = 128.f / 255.f;
            colour.y = ByteOfUnit(ClampFloat_0to1((c.x - black) / c.w + black));
            colour.u = ByteOfUnit(ClampFloat_0to1((c.y - neutral) / c.w + neutral));
            colour.v = ByteOfUnit(ClampFloat_0to1((c.z - neutral) / c.w + neutral));
        }
        colour.a = alpha;
        return colour;
    }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const STrailParams& p = a.params;
        SYuva* out = RowOf(a.pDst, a.dst_stridePer4, y) + x;
        const int cx = TrailCellX(x, p);
        const int cy = TrailCellY(y, p);
        const bool particleCell = IsParticleCenter(cx, cy, p);
        const bool contentColor = p.colorY == kTrailContentColor;
        // Neither a particle nor a colour to carry: the search would change nothing.
        if (!particleCell && !contentColor) {
            *out = TransparentYuva();
            return;
        }
        int d = 10000;
        VFloat4 c = {16.f / 255.f, 128.f / 255.f, 128.f / 255.f, 0.f};
        const bool found = GetDistanceFromNonTransparentPixel<Tex>(a, x, y, &d, &c);
        *out = Particle(p, cx, cy, particleCell, found, d, c);
    }
};

struct SSubEffectTrail2Args {
    SYuva* pDst;
    int dst_stridePer4;
    int width;
    int height;
    STrailParams params;
    float offsetX_readWork;
    float offsetY_readWork;
    STextureRef texTrail_work; // linear filter, normalised read
    STextureRef texTrail_src;  // linear filter, normalised read
};

struct KSubEffectTrail2 {
    using Args = SSubEffectTrail2Args;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }

    // True when the work alpha is 0 on every texel a linear fetch near (px, py) can weigh: the
    // columns floor(px - 0.5) .. + 2 and rows floor(py - 0.5) .. + 2, clamped to the view.
    static VMFX_HD bool NoParticleAround(const Args& a, float px, float py) {
        const SYuva* work = reinterpret_cast<const SYuva*>(a.texTrail_work.base);
        if (!work)
            return false; // no view to look at: fetch as usual
        const int x0 = FloorToInt(px - 0.5f);
        const int y0 = FloorToInt(py - 0.5f);
        for (int j = 0; j < 3; ++j) {
            const long long yy = static_cast<long long>(y0) + j;
            const int row = yy < 0 ? 0 : (yy >= a.height ? a.height - 1 : static_cast<int>(yy));
            const SYuva* line = ByteRowOf(work, a.texTrail_work.pitchBytes, row);
            for (int i = 0; i < 3; ++i) {
                const long long xx = static_cast<long long>(x0) + i;
                const int col = xx < 0 ? 0 : (xx >= a.width ? a.width - 1 : static_cast<int>(xx));
                if (line[col].a != 0)
                    return false;
            }
        }
        return true;
    }

    // The particle image around (px, py): four linear fetches half a texel apart, averaged.
    template <class Tex> static VMFX_HD VFloat4 WorkAround(const Args& a, float px, float py) {
        const VFloat4 f0 = Tex::Read4(a.texTrail_work, px, py + 0.5f);
        const VFloat4 f1 = Tex::Read4(a.texTrail_work, px + 1.f, py + 0.5f);
        const VFloat4 f2 = Tex::Read4(a.texTrail_work, px + 0.5f, py);
        const VFloat4 f3 = Tex::Read4(a.texTrail_work, px + 0.5f, py + 1.f);
        VFloat4 w;
        w.x = (f0.x + f1.x + f2.x + f3.x) * 0.25f;
        w.y = (f0.y + f1.y + f2.y + f3.y) * 0.25f;
        w.z = (f0.z + f1.z + f2.z + f3.z) * 0.25f;
        w.w = (f0.w + f1.w + f2.w + f3.w) * 0.25f;
        return w;
    }

    // The source s laid over the particles w (both normalised). With the "R", "G", "B" colour
    // only w.w is read.
    static VMFX_HD SYuva Over(const STrailParams& p, const VFloat4& s, const VFloat4& w) {
        // Gamma 1/2.2 on the particle alpha; 0 stays 0 (2^-inf).
        const float g = w.w > 0.f ? exp2f(log2f(w.w) * 0.45454544f) : 0.f;
        const float black = 16.f / 255.f;
        const float neutral = 128.f / 255.f;
        float cy = w.x, cu = w.y, cv = w.z;
        if (p.colorY != kTrailContentColor) {
            cy = static_cast<float>(p.colorY) / 255.f;
            cu = static_cast<float>(p.colorU) / 255.f;
            cv = static_cast<float>(p.colorV) / 255.f;
        }
        const float tY = ClampFloat_0to1((cy - black) * g + black);
        const float tU = ClampFloat_0to1((cu - neutral) * g + neutral);
        const float tV = ClampFloat_0to1((cv - neutral) * g + neutral);
        // The source laid over the trail.
        const float behind = 1.f - s.w;
        VFloat4 out;
        out.x = ClampFloat_0to1((tY - black) * behind + s.x);
        out.y = ClampFloat_0to1((tU - neutral) * behind + s.y);
        out.z = ClampFloat_0to1((tV - neutral) * behind + s.z);
        out.w = ClampFloat_0to1(g * behind + s.w);
        return YuvaOfUnit(out);
    }

    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        const float px = static_cast<float>(x) + a.offsetX_readWork;
        const float py = static_cast<float>(y) + a.offsetY_readWork;
        const int ipx = SaturatingTrunc(px);
        const int ipy = SaturatingTrunc(py);
        const VFloat4 s =
            Tex::Read4(a.texTrail_src, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const bool inView = ipx >= 0 && ipy >= 0 && ipx < a.width && ipy < a.height;
        // No particle alpha among the 3 x 3 texels the four fetches touch: g is 0 and the source
        // comes through unchanged, so the fetches can be left out.
        if (!inView || NoParticleAround(a, px, py)) {
            RowOf(a.pDst, a.dst_stridePer4, y)[x] = YuvaOfUnit(s);
            return;
        }
        RowOf(a.pDst, a.dst_stridePer4, y)[x] = Over(a.params, s, WorkAround<Tex>(a, px, py));
    }
};
