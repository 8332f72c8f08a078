#pragma once
// Per-line routines of the box blur: one pass over a column (vertical) or a row (horizontal) of
// n samples with radius r, a moving average over 2r + 1 samples by a running sum, samples beyond
// the ends taking the value of the nearest end sample. Each GPU thread owns one line.
//
// The running sum makes a pass cost two reads per sample whatever the radius. The first window
// is summed sample by sample up to kSequentialBlurRadius; beyond it (only a package can ask for
// that) it is formed from the clamp counts in double precision, so that no radius costs more
// than O(line length). Components are normalised floats for YUVA (stored rounded to bytes) and
// the plain float value for the float plane (stored unrounded).
#include "effect/common/SubEffectPixel.h"
#include "effect/common/TextureRef.h"
#include "pixel/PixelFormats.h"

inline constexpr int kSequentialBlurRadius = 1000;

struct SBlurYuvaLineArgs {
    SYuva* pDst;
    int dst_stridePer4;
    int width;
    int height;
    int radius;
    STextureRef src; // point filter, normalised read
};

struct SBlurFloatLineArgs {
    float* pDst;
    int dst_stridePer4;
    int width;
    int height;
    int radius;
    STextureRef src; // point filter, float read
};

VMFX_HD VFloat4 operator+(VFloat4 a, VFloat4 b) {
    return VFloat4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
VMFX_HD VFloat4 operator-(VFloat4 a, VFloat4 b) {
    return VFloat4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
VMFX_HD VFloat4 operator*(VFloat4 a, float k) {
    return VFloat4{a.x * k, a.y * k, a.z * k, a.w * k};
}

// Sample index i of a line of n, clamped to its ends (no overflow for any radius).
VMFX_HD int BlurLineIndex(long long i, int n) {
    return i < 0 ? 0 : (i >= n ? n - 1 : static_cast<int>(i));
}

// How the passes read and write: YUVA or float plane, vertical or horizontal.
template <class Tex, bool Vertical> struct TBlurYuvaLine {
    using Args = SBlurYuvaLineArgs;
    using Value = VFloat4;
    static VMFX_HD int LineCount(const Args& a) { return Vertical ? a.width : a.height; }
    static VMFX_HD int LineLength(const Args& a) { return Vertical ? a.height : a.width; }
    static VMFX_HD Value Read(const Args& a, int line, int i) {
        return Vertical ? Tex::Read4(a.src, float(line) + 0.5f, float(i) + 0.5f)
                        : Tex::Read4(a.src, float(i) + 0.5f, float(line) + 0.5f);
    }
    static VMFX_HD void Write(const Args& a, int line, int i, Value v) {
        if (Vertical)
            RowOf(a.pDst, a.dst_stridePer4, i)[line] = YuvaOfUnitClamped(v);
        else
            RowOf(a.pDst, a.dst_stridePer4, line)[i] = YuvaOfUnitClamped(v);
    }
    static VMFX_HD Value Zero() { return VFloat4{0.f, 0.f, 0.f, 0.f}; }
    static VMFX_HD void AddScaled(double* sum, Value v, double count) {
        sum[0] += double(v.x) * count;
        sum[1] += double(v.y) * count;
        sum[2] += double(v.z) * count;
        sum[3] += double(v.w) * count;
    }
    static VMFX_HD Value FromSum(const double* sum) {
        return VFloat4{float(sum[0]), float(sum[1]), float(sum[2]), float(sum[3])};
    }
};

template <class Tex, bool Vertical> struct TBlurFloatLine {
    using Args = SBlurFloatLineArgs;
    using Value = float;
    static VMFX_HD int LineCount(const Args& a) { return Vertical ? a.width : a.height; }
    static VMFX_HD int LineLength(const Args& a) { return Vertical ? a.height : a.width; }
    static VMFX_HD Value Read(const Args& a, int line, int i) {
        return Vertical ? Tex::Read1(a.src, float(line) + 0.5f, float(i) + 0.5f)
                        : Tex::Read1(a.src, float(i) + 0.5f, float(line) + 0.5f);
    }
    static VMFX_HD void Write(const Args& a, int line, int i, Value v) {
        if (Vertical)
            RowOf(a.pDst, a.dst_stridePer4, i)[line] = v;
        else
            RowOf(a.pDst, a.dst_stridePer4, line)[i] = v;
    }
    static VMFX_HD Value Zero() { return 0.f; }
    static VMFX_HD void AddScaled(double* sum, Value v, double count) {
        sum[0] += double(v) * count;
    }
    static VMFX_HD Value FromSum(const double* sum) { return float(sum[0]); }
};

// 1 / (2r + 1) in float, without int overflow.
VMFX_HD float BlurWeight(int radius) {
    return 1.f / (2.f * static_cast<float>(radius) + 1.f);
}

// The first window s(-r) .. s(r) of a line of n samples.
template <class Line>
VMFX_HD typename Line::Value BlurFirstWindow(const typename Line::Args& a, int line, int n, int r) {
    if (r <= kSequentialBlurRadius) {
        typename Line::Value sum = Line::Read(a, line, BlurLineIndex(-r, n));
        for (int k = -r + 1; k <= r; ++k)
            sum = sum + Line::Read(a, line, BlurLineIndex(k, n));
        return sum;
    }
    // r copies of s(0) before the line, the line up to s(min(r, n - 1)), and the copies of
    // s(n - 1) beyond its end.
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    Line::AddScaled(sum, Line::Read(a, line, 0), double(r));
    const int last = r < n - 1 ? r : n - 1;
    for (int k = 0; k <= last; ++k)
        Line::AddScaled(sum, Line::Read(a, line, k), 1.0);
    if (static_cast<long long>(r) > n - 1)
        Line::AddScaled(sum, Line::Read(a, line, n - 1),
                        double(static_cast<long long>(r) - (n - 1)));
    return Line::FromSum(sum);
}

// One whole line: the running sum with its output at every sample.
template <class Line> VMFX_HD void BlurLine(const typename Line::Args& a, int line) {
    const int n = Line::LineLength(a);
    if (n <= 0)
        return;
    const int r = a.radius > 0 ? a.radius : 0;
    const float inv = BlurWeight(r);
    typename Line::Value sum = BlurFirstWindow<Line>(a, line, n, r);
    Line::Write(a, line, 0, sum * inv);
    for (int i = 1; i < n; ++i) {
        sum = sum + Line::Read(a, line, BlurLineIndex(static_cast<long long>(i) + r, n)) -
              Line::Read(a, line, BlurLineIndex(static_cast<long long>(i) - 1 - r, n));
        Line::Write(a, line, i, sum * inv);
    }
}

// The four kernels: one thread per line (x = line index), blocks of 64 x 1 x 1.
template <template <class, bool> class LineT, bool Vertical> struct KBlurPass {
    using Args = typename LineT<void, Vertical>::Args;
    static VMFX_HD int Width(const Args& a) { return LineT<void, Vertical>::LineCount(a); }
    static VMFX_HD int Height(const Args&) { return 1; }
    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int) {
        BlurLine<LineT<Tex, Vertical>>(a, x);
    }
};

using KSubEffectBlurAverageY = KBlurPass<TBlurYuvaLine, true>;
using KSubEffectBlurAverageX = KBlurPass<TBlurYuvaLine, false>;
using KSubEffectBlurAverageYFloat1 = KBlurPass<TBlurFloatLine, true>;
using KSubEffectBlurAverageXFloat1 = KBlurPass<TBlurFloatLine, false>;

inline constexpr unsigned kBlurBlockThreads = 64;
