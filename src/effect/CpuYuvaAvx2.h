#pragma once
// AVX2 building blocks of the CPU fast paths (CpuFastPath.h): eight YUVA pixels per step, one
// float vector per component. Every helper does the float operations of its scalar model
// (CpuYuvaLinear, CpuYuvaPoint, YuvaOfUnit, ClampYUV_byAlpha) in the same order and without
// contraction, so each lane gives the scalar result exactly. Only call them after
// CpuFastPathEnabled().
#include "effect/PixelFormats.h"
#include "effect/TextureRef.h"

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

// One component of the bilinear rule, normalised and made a byte as YuvaOfUnit does.
VMFX_AVX2 inline __m256i Bilinear(__m256 a, __m256 b, __m256 c, __m256 d, __m256 restX, __m256 tx,
                                  __m256 restY, __m256 ty) {
    const __m256 top = _mm256_add_ps(_mm256_mul_ps(a, restX), _mm256_mul_ps(b, tx));
    const __m256 bottom = _mm256_add_ps(_mm256_mul_ps(c, restX), _mm256_mul_ps(d, tx));
    return ByteOfUnit(Unit(_mm256_add_ps(_mm256_mul_ps(top, restY), _mm256_mul_ps(bottom, ty))));
}

// CpuYuvaLinear::Read4 at (u, v) followed by YuvaOfUnit, for eight lanes (any positions: the
// fetch clamps to the view, so every gather stays inside it).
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
    const __m256i stride = _mm256_set1_epi32(t.pitchBytes / 4);
    const __m256i row0 = _mm256_mullo_epi32(iy, stride);
    const __m256i row1 = _mm256_mullo_epi32(iy1, stride);
    const int* base = reinterpret_cast<const int*>(t.base);
    const Yuva8 p00 = Unpack(_mm256_i32gather_epi32(base, _mm256_add_epi32(row0, ix), 4));
    const Yuva8 p10 = Unpack(_mm256_i32gather_epi32(base, _mm256_add_epi32(row0, ix1), 4));
    const Yuva8 p01 = Unpack(_mm256_i32gather_epi32(base, _mm256_add_epi32(row1, ix), 4));
    const Yuva8 p11 = Unpack(_mm256_i32gather_epi32(base, _mm256_add_epi32(row1, ix1), 4));
    const __m256 restX = _mm256_sub_ps(one, tx);
    const __m256 restY = _mm256_sub_ps(one, ty);
    return Pack(Bilinear(p00.y, p10.y, p01.y, p11.y, restX, tx, restY, ty),
                Bilinear(p00.u, p10.u, p01.u, p11.u, restX, tx, restY, ty),
                Bilinear(p00.v, p10.v, p01.v, p11.v, restX, tx, restY, ty),
                Bilinear(p00.a, p10.a, p01.a, p11.a, restX, tx, restY, ty));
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
