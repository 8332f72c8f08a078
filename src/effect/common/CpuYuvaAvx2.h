#pragma once
// AVX2 building blocks of the CPU fast paths (CpuFastPath.h): eight YUVA pixels per step, one
// float vector per component. Every helper does the float operations of its scalar model
// (CpuYuvaLinear, CpuYuvaPoint, YuvaOfUnit, ClampYUV_byAlpha) in the same order and without
// contraction, so each lane gives the scalar result exactly. Only call them after
// CpuFastPathEnabled().
#include "effect/common/TextureRef.h"
#include "pixel/PixelFormats.h"

#include <immintrin.h>

#include <climits>
#include <cstdint>

#define VMFX_AVX2 __attribute__((target("avx2")))

namespace avx2 {

struct Yuva8 {
    __m256 y, u, v, a;
};

// Eight packed YUVA pixels as component values 0 .. 255.
VMFX_AVX2 inline Yuva8 Unpack(__m256i pixels) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    return Yuva8{_mm256_cvtepi32_ps(_mm256_and_si256(pixels, low)),
                 _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixels, 8), low)),
                 _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixels, 16), low)),
                 _mm256_cvtepi32_ps(_mm256_srli_epi32(pixels, 24))};
}

// Each component's low byte, as the scalar cast to std::uint8_t keeps it.
VMFX_AVX2 inline __m256i Pack(__m256i y, __m256i u, __m256i v, __m256i a) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(y, low), _mm256_slli_epi32(_mm256_and_si256(u, low), 8)),
        _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(v, low), 16), _mm256_slli_epi32(a, 24)));
}

// ByteOfUnit before the cast: trunc(value * 255 + 0.5).
VMFX_AVX2 inline __m256i ByteOfUnit(__m256 value) {
    return _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(value, _mm256_set1_ps(255.f)), _mm256_set1_ps(0.5f)));
}

// ClampFloat_0to1: value > 0 ? (value < 1 ? value : 1) : 0 (max and min return their second
// operand when unordered or equal, which is exactly that).
VMFX_AVX2 inline __m256 Clamp01(__m256 value) {
    return _mm256_min_ps(_mm256_max_ps(value, _mm256_setzero_ps()), _mm256_set1_ps(1.f));
}

// Component / 255 (ExactMath::Div and the normalised read).
VMFX_AVX2 inline __m256 Unit(__m256 value) {
    return _mm256_div_ps(value, _mm256_set1_ps(255.f));
}

// byte / 255 for every byte, computed by the division itself: a lookup gives the same floats.
inline const float* UnitTable() {
    struct Table {
        Table() {
            for (int i = 0; i < 256; ++i)
                value[i] = static_cast<float>(i) / 255.f;
        }
        float value[256];
    };
    static const Table table;
    return table.value;
}

// Lanes holding bytes 0 .. 255, divided by 255 through the table.
VMFX_AVX2 inline __m256 UnitOfByteLanes(const float* table, __m256i bytes) {
    return _mm256_i32gather_ps(table, bytes, 4);
}

// Eight bytes / 255 (the normalised read of eight components).
VMFX_AVX2 inline __m256 UnitOfBytes8(const std::uint8_t* bytes) {
    return Unit(_mm256_cvtepi32_ps(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)))));
}

VMFX_AVX2 inline __m256i TransparentPixels() {
    return _mm256_set1_epi32(16 | (128 << 8) | (128 << 16));
}

// Lanes 0 .. 7 of x.
VMFX_AVX2 inline __m256 Columns(int x) {
    return _mm256_cvtepi32_ps(
        _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// Whether a YUVA view can be gathered with 32-bit element indices.
inline bool GatherableYuva(const STextureRef& t) {
    return t.width > 0 && t.height > 0 && t.pitchBytes > 0 && t.pitchBytes % 4 == 0 &&
           static_cast<long long>(t.pitchBytes / 4) * (t.height - 1) + t.width <= INT_MAX;
}

// ByteOfUnit(value / 255) for 0 <= value < 255.499985 (the float below 255.5) is
// trunc(value + 0.5): both are monotonic steps of value, and a run over every float of 0 .. 256
// finds their steps at the same places except at 255.499985 itself, where the division rounds up
// to 256. Lanes outside that range (none from a bilinear mix of bytes) take the division.
VMFX_AVX2 inline __m256i ByteOfScaled(__m256 value) {
    const __m256i rounded = _mm256_cvttps_epi32(_mm256_add_ps(value, _mm256_set1_ps(0.5f)));
    const __m256 inRange =
        _mm256_and_ps(_mm256_cmp_ps(value, _mm256_setzero_ps(), _CMP_GE_OQ),
                      _mm256_cmp_ps(value, _mm256_set1_ps(255.499985f), _CMP_LT_OQ));
    if (_mm256_movemask_ps(inRange) == 0xFF)
        return rounded;
    return _mm256_blendv_epi8(ByteOfUnit(Unit(value)), rounded, _mm256_castps_si256(inRange));
}

// Texels (ix, row) of eight lanes: one load when the lanes are consecutive columns, else a
// gather.
VMFX_AVX2 inline __m256i Texels(const int* base, __m256i row, __m256i ix, bool consecutive,
                                const int* rowStart) {
    if (consecutive)
        return _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(rowStart + _mm256_cvtsi256_si32(ix)));
    return _mm256_i32gather_epi32(base, _mm256_add_epi32(row, ix), 4);
}

// CpuYuvaLinear::Read4 at (u, v) followed by YuvaOfUnit, for eight lanes (any positions: the
// fetch clamps to the view, so every read stays inside it).
//   top = a (1 - tx) + b tx, bottom = c (1 - tx) + d tx, value = top (1 - ty) + bottom ty
// A weight of exactly 0 in every lane leaves the sum unchanged (x * 1 + y * 0 == x for finite
// bytes), so those texels are not read.
VMFX_AVX2 inline __m256i LinearYuva(const STextureRef& t, __m256 u, __m256 v) {
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 lastX = _mm256_set1_ps(float(t.width - 1));
    const __m256 lastY = _mm256_set1_ps(float(t.height - 1));
    __m256 fx = _mm256_sub_ps(u, half);
    __m256 fy = _mm256_sub_ps(v, half);
    // f > 0 ? (f < last ? f : last) : 0
    fx = _mm256_and_ps(_mm256_blendv_ps(lastX, fx, _mm256_cmp_ps(fx, lastX, _CMP_LT_OQ)),
                       _mm256_cmp_ps(fx, zero, _CMP_GT_OQ));
    fy = _mm256_and_ps(_mm256_blendv_ps(lastY, fy, _mm256_cmp_ps(fy, lastY, _CMP_LT_OQ)),
                       _mm256_cmp_ps(fy, zero, _CMP_GT_OQ));
    const __m256i ix = _mm256_cvttps_epi32(fx);
    const __m256i iy = _mm256_cvttps_epi32(fy);
    const __m256i oneI = _mm256_set1_epi32(1);
    const __m256i ix1 =
        _mm256_min_epi32(_mm256_add_epi32(ix, oneI), _mm256_set1_epi32(t.width - 1));
    const __m256i iy1 =
        _mm256_min_epi32(_mm256_add_epi32(iy, oneI), _mm256_set1_epi32(t.height - 1));
    const __m256 tx = _mm256_sub_ps(fx, _mm256_cvtepi32_ps(ix));
    const __m256 ty = _mm256_sub_ps(fy, _mm256_cvtepi32_ps(iy));
    const bool needX = _mm256_movemask_ps(_mm256_cmp_ps(tx, zero, _CMP_NEQ_UQ)) != 0;
    const bool needY = _mm256_movemask_ps(_mm256_cmp_ps(ty, zero, _CMP_NEQ_UQ)) != 0;

    const int strideElements = t.pitchBytes / 4;
    const __m256i stride = _mm256_set1_epi32(strideElements);
    const __m256i row0 = _mm256_mullo_epi32(iy, stride);
    const __m256i row1 = _mm256_mullo_epi32(iy1, stride);
    const int* base = reinterpret_cast<const int*>(t.base);
    // One row for all lanes and consecutive columns: plain loads.
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int firstRow = _mm256_cvtsi256_si32(iy);
    const bool oneRow =
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(iy, _mm256_set1_epi32(firstRow))) == -1;
    const bool consecutive =
        oneRow &&
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(
            ix, _mm256_add_epi32(_mm256_set1_epi32(_mm256_cvtsi256_si32(ix)), steps))) == -1;
    const bool consecutive1 =
        consecutive &&
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(ix1, _mm256_add_epi32(ix, oneI))) == -1;
    const bool oneRow1 = oneRow && _mm256_movemask_epi8(_mm256_cmpeq_epi32(
                                       iy1, _mm256_set1_epi32(_mm256_cvtsi256_si32(iy1)))) == -1;
    const int* rowStart0 = base + static_cast<long long>(strideElements) * firstRow;
    const int* rowStart1 =
        base + static_cast<long long>(strideElements) * _mm256_cvtsi256_si32(iy1);

    const __m256i texels00 = Texels(base, row0, ix, consecutive, rowStart0);
    // Both weights 0: each component is the texel's own byte (trunc(c + 0.5) == c).
    if (!needX && !needY)
        return texels00;
    const Yuva8 p00 = Unpack(texels00);
    Yuva8 top = p00;
    const __m256 restX = _mm256_sub_ps(one, tx);
    const auto mixX = [&](const Yuva8& a, const Yuva8& b) __attribute__((target("avx2"))) {
        return Yuva8{_mm256_add_ps(_mm256_mul_ps(a.y, restX), _mm256_mul_ps(b.y, tx)),
                     _mm256_add_ps(_mm256_mul_ps(a.u, restX), _mm256_mul_ps(b.u, tx)),
                     _mm256_add_ps(_mm256_mul_ps(a.v, restX), _mm256_mul_ps(b.v, tx)),
                     _mm256_add_ps(_mm256_mul_ps(a.a, restX), _mm256_mul_ps(b.a, tx))};
    };
    if (needX)
        top = mixX(p00, Unpack(Texels(base, row0, ix1, consecutive1, rowStart0)));
    Yuva8 value = top;
    if (needY) {
        const bool consecutiveBelow = consecutive && oneRow1;
        const Yuva8 p01 = Unpack(Texels(base, row1, ix, consecutiveBelow, rowStart1));
        Yuva8 bottom = p01;
        if (needX)
            bottom = mixX(
                p01, Unpack(Texels(base, row1, ix1, consecutiveBelow && consecutive1, rowStart1)));
        const __m256 restY = _mm256_sub_ps(one, ty);
        value = Yuva8{_mm256_add_ps(_mm256_mul_ps(top.y, restY), _mm256_mul_ps(bottom.y, ty)),
                      _mm256_add_ps(_mm256_mul_ps(top.u, restY), _mm256_mul_ps(bottom.u, ty)),
                      _mm256_add_ps(_mm256_mul_ps(top.v, restY), _mm256_mul_ps(bottom.v, ty)),
                      _mm256_add_ps(_mm256_mul_ps(top.a, restY), _mm256_mul_ps(bottom.a, ty))};
    }
    return Pack(ByteOfScaled(value.y), ByteOfScaled(value.u), ByteOfScaled(value.v),
                ByteOfScaled(value.a));
}

// ClampYUV_byAlpha of eight pixels given as component integers, with alpha a (0 .. 1).
VMFX_AVX2 inline __m256i ClampByAlpha(__m256i y, __m256i u, __m256i v, __m256i alphaByte,
                                      __m256 a) {
    const __m256i lowY = _mm256_cvttps_epi32(
        _mm256_sub_ps(_mm256_set1_ps(16.5f), _mm256_mul_ps(_mm256_set1_ps(16.f), a)));
    const __m256i highY = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_set1_ps(16.5f), _mm256_mul_ps(_mm256_set1_ps(239.f), a)));
    const __m256i lowC = _mm256_cvttps_epi32(
        _mm256_sub_ps(_mm256_set1_ps(128.5f), _mm256_mul_ps(_mm256_set1_ps(128.f), a)));
    const __m256i highC = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_set1_ps(128.5f), _mm256_mul_ps(_mm256_set1_ps(127.f), a)));
    return Pack(_mm256_min_epi32(_mm256_max_epi32(y, lowY), highY),
                _mm256_min_epi32(_mm256_max_epi32(u, lowC), highC),
                _mm256_min_epi32(_mm256_max_epi32(v, lowC), highC), alphaByte);
}

} // namespace avx2
