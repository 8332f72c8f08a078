/*
 * Converts pixel rows between 8-bit RGBA and YUYV 4:2:2 with a 13-bit alpha plane, using BT.709
 * weights in studio range and integer fixed-point arithmetic only. Each direction has a scalar
 * reference, an AVX2 version taking eight pixels a step and an AVX-512 version taking sixteen; a
 * wide version hands its leftover pixels to the next narrower one, so each path ends in the
 * reference. The public row functions pick the widest version the processor supports, checked
 * once. Colour headed for the frame is premultiplied, and each pixel pair shares one chroma sample
 * taken from the sum of both pixels.
 */
#include "hostkit/FrameRows.h"

#include <algorithm>
#include <array>
#include <immintrin.h>

namespace hostkit {
namespace {
// BT.709 luma weights.
constexpr double kKr = 0.2126;
constexpr double kKb = 0.0722;
// 0.7152, so the three weights sum to 1 and white has full luma.
constexpr double kKg = 1.0 - kKr - kKb;
// Studio range: luma 16..235, chroma 16..240 around 128.
constexpr double kLumaScale = 219.0 / 255.0;
constexpr double kChromaScale = 224.0 / 255.0;

// Rounds half away from zero in a constant expression.
constexpr std::int32_t Round(double value) {
    return static_cast<std::int32_t>(value < 0 ? value - 0.5 : value + 0.5);
}

// RGB to YUV, per unit of X·A (a product of two bytes), in units of 2^-23 of a step.
constexpr double kToFrameScale = double(1 << 23) / 255.0;
// Luma coefficients come to 6006, 20206 and 2040, summing to 28252; all nine coefficients fit in a
// signed 16-bit word, as the SIMD multiply-adds need.
constexpr std::int32_t kYR = Round(kKr * kLumaScale * kToFrameScale);
constexpr std::int32_t kYG = Round(kKg * kLumaScale * kToFrameScale);
constexpr std::int32_t kYB = Round(kKb * kLumaScale * kToFrameScale);
constexpr std::int32_t kUR = Round(-kKr / (2 * (1 - kKb)) * kChromaScale * kToFrameScale);
constexpr std::int32_t kUB = Round(0.5 * kChromaScale * kToFrameScale);
constexpr std::int32_t kUG = -kUR - kUB; // grey has neutral chroma exactly
constexpr std::int32_t kVB = Round(-kKb / (2 * (1 - kKr)) * kChromaScale * kToFrameScale);
constexpr std::int32_t kVR = Round(0.5 * kChromaScale * kToFrameScale);
constexpr std::int32_t kVG = -kVR - kVB;
// Every sum of products stays inside 32 bits, the pair's chroma sum included.
static_assert(std::int64_t(kYR + kYG + kYB) * 65025 + (1 << 22) < (std::int64_t(1) << 31));
static_assert(std::int64_t(kUB) * 65025 * 2 + (1 << 23) < (std::int64_t(1) << 31));
static_assert(std::int64_t(kVR) * 65025 * 2 + (1 << 23) < (std::int64_t(1) << 31));

// YUV to premultiplied RGB, in units of 2^-16 of a step.
constexpr double kFromFrameScale = 65536.0;
// 76309: a luma step count of 219 (white) gives 219·76309 = 16,711,671, just under 255·2^16, which
// rounds to 255.
constexpr std::int32_t kRY = Round(kFromFrameScale / kLumaScale);
constexpr std::int32_t kRV = Round(2 * (1 - kKr) / kChromaScale * kFromFrameScale);
constexpr std::int32_t kBU = Round(2 * (1 - kKb) / kChromaScale * kFromFrameScale);
constexpr std::int32_t kGU = Round(kKb / kKg * 2 * (1 - kKb) / kChromaScale * kFromFrameScale);
constexpr std::int32_t kGV = Round(kKr / kKg * 2 * (1 - kKr) / kChromaScale * kFromFrameScale);

// round(255·2^15 / A): dividing by a = A / 255 as a multiplication. A premultiplied value in
// 256ths of a step (at most A·256) times it stays below 2^31.
constexpr std::array<std::uint32_t, 256> kUnpremultiply = [] {
    // Entry 0 stays 0, so a fully transparent pixel unpremultiplies to black.
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t a = 1; a < 256; ++a)
        table[a] = ((255u << 15) + a / 2) / a;
    return table;
}();
// The two ends: alpha 255 has the smallest entry, 32768, and alpha 1 the largest, 8,355,840; times
// the largest scaled value each gives 2,139,095,040 before rounding.
static_assert(std::uint64_t(255 * 256) * kUnpremultiply[255] + (1 << 22) <
              (std::uint64_t(1) << 31));
static_assert(std::uint64_t(256) * kUnpremultiply[1] + (1 << 22) < (std::uint64_t(1) << 31));

// One pixel's Y, U and V sums before rounding, in 2^-23 of a step.
struct FrameSums {
    std::int32_t y, u, v;
};

// Straight colour becomes X·A; premultiplied colour is first limited to its alpha and scaled by
// 255 to the same range, e.g. R 200 with A 100 counts as 100·255 = 25500.
FrameSums SumsOf(const std::uint8_t* p, AlphaMode mode) {
    const std::int32_t a = p[3];
    std::int32_t r = p[0], g = p[1], b = p[2];
    if (mode == AlphaMode::Straight) {
        r *= a;
        g *= a;
        b *= a;
    } else { // premultiplied colour cannot exceed its alpha
        r = std::min(r, a) * 255;
        g = std::min(g, a) * 255;
        b = std::min(b, a) * 255;
    }
    return {kYR * r + kYG * g + kYB * b, kUR * r + kUG * g + kUB * b, kVR * r + kVG * g + kVB * b};
}

// Adds half a step, then shifts: opaque white's sum 28252·65025 = 1,837,086,300 gives 219, so luma
// 235.
std::uint8_t LumaOf(std::int32_t sum) {
    return static_cast<std::uint8_t>(16 + ((sum + (1 << 22)) >> 23));
}

// The shift by 24, one more than luma's, averages the pair's two sums; opaque pure blue on both
// pixels gives 128 + 112 = 240.
std::uint8_t ChromaOf(std::int32_t pairSum) {
    return static_cast<std::uint8_t>(128 + ((pairSum + (1 << 23)) >> 24));
}

// Straight output divides by alpha through kUnpremultiply: with A 128 and p = 64·2^16, the 16384
// 256ths times 65280 plus 2^22, shifted by 23, give 128; premultiplied output only rounds to the
// nearest step.
std::uint8_t ChannelOf(std::int32_t premultiplied, std::int32_t a, AlphaMode mode) {
    const std::int32_t p = std::clamp(premultiplied, 0, a << 16);
    if (mode == AlphaMode::Premultiplied)
        return static_cast<std::uint8_t>((p + (1 << 15)) >> 16);
    const std::uint32_t steps256 = std::uint32_t(p + (1 << 7)) >> 8;
    const std::uint32_t straight = (steps256 * kUnpremultiply[a] + (1u << 22)) >> 23;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(straight, 255));
}
} // namespace

// Works in pixel pairs; for an odd width the last pair's second pixel is the last pixel again, so
// width 5 fills 3 pairs and the final pair repeats pixel 4's luma and takes its chroma alone.
void RgbaRowToFrameRowReference(const std::uint8_t* rgba, std::int32_t width, AlphaMode mode,
                                std::uint8_t* yuyv, std::uint16_t* a13) {
    for (std::int32_t x0 = 0; x0 < width; x0 += 2) {
        const std::int32_t x1 = std::min(x0 + 1, width - 1);
        const FrameSums s0 = SumsOf(rgba + x0 * 4, mode);
        const FrameSums s1 = SumsOf(rgba + x1 * 4, mode);
        std::uint8_t* e = yuyv + x0 * 2;
        e[0] = LumaOf(s0.y);
        e[1] = ChromaOf(s0.u + s1.u);
        e[2] = LumaOf(s1.y);
        e[3] = ChromaOf(s0.v + s1.v);
    }
    if (a13)
        for (std::int32_t x = 0; x < width; ++x)
            a13[x] = AlphaToA13(rgba[x * 4 + 3]);
}

// Each pixel takes its own luma byte, chosen by x & 1, and its pair's chroma; without an alpha
// plane alpha is 255.
void FrameRowToRgbaRowReference(const std::uint8_t* yuyv, const std::uint16_t* a13,
                                std::int32_t width, AlphaMode mode, std::uint8_t* rgba) {
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* e = yuyv + (x / 2) * 4;
        // A13 is a signed value in the editor's frames.
        const std::int32_t a = a13 ? A13ToAlpha(static_cast<std::int16_t>(a13[x])) : 255;
        const std::int32_t y = e[(x & 1) * 2] - 16;
        const std::int32_t u = e[1] - 128;
        const std::int32_t v = e[3] - 128;
        std::uint8_t* p = rgba + x * 4;
        p[0] = ChannelOf(kRY * y + kRV * v, a, mode);
        p[1] = ChannelOf(kRY * y - kGU * u - kGV * v, a, mode);
        p[2] = ChannelOf(kRY * y + kBU * u, a, mode);
        p[3] = static_cast<std::uint8_t>(a);
    }
}

namespace {
// Eight pixels a step with AVX2, integer arithmetic identical to the reference; the reference
// finishes each row.

// 16 + (a·4096 + 127) / 255, as 16a + (16a + 128) >> 8: exact for every byte, and 16-bit.
__attribute__((target("avx2"))) __m128i A13Of(__m128i alpha16) {
    // E.g. alpha 255: 4080 + ((4080 + 128) >> 8) = 4080 + 16 = 4096; alpha 0 gives 0.
    const __m128i sixteen = _mm_slli_epi16(alpha16, 4);
    return _mm_add_epi16(sixteen, _mm_srli_epi16(_mm_add_epi16(sixteen, _mm_set1_epi16(128)), 8));
}

// Pixels 0–3 widen into lo and 4–7 into hi, each 128-bit lane holding two pixels' four channel
// words.
__attribute__((target("avx2"))) void RgbaRowToFrameRowAvx2(const std::uint8_t* rgba,
                                                           std::int32_t width, AlphaMode mode,
                                                           std::uint8_t* yuyv, std::uint16_t* a13) {
    // Products X·A (0..65025) held as X·A - 32768 so that madd reads them as signed words;
    // the offset comes back as a constant (the chroma rows sum to 0 and need none).
    const __m256i cY =
        _mm256_setr_epi16(kYR, kYG, kYB, 0, kYR, kYG, kYB, 0, kYR, kYG, kYB, 0, kYR, kYG, kYB, 0);
    const __m256i cU =
        _mm256_setr_epi16(kUR, kUG, kUB, 0, kUR, kUG, kUB, 0, kUR, kUG, kUB, 0, kUR, kUG, kUB, 0);
    const __m256i cV =
        _mm256_setr_epi16(kVR, kVG, kVB, 0, kVR, kVG, kVB, 0, kVR, kVG, kVB, 0, kVR, kVG, kVB, 0);
    // 32768·28252 + 2^22 = 929,955,840: restores the offset taken from each product and adds luma
    // rounding.
    const __m256i lumaBias = _mm256_set1_epi32(32768 * (kYR + kYG + kYB) + (1 << 22));
    const __m256i chromaBias = _mm256_set1_epi32(1 << 23);
    const __m256i offset = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i alphaWords =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                         6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    // Words Y0 Y1 Y4 Y5 U01 U45 V01 V45 (per lane) into Y0 U01 Y1 V01 Y4 U45 Y5 V45.
    const __m256i order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 12, 13, 4, 5, 10, 11, 6, 7, 14, 15, 0,
                                           1, 8, 9, 2, 3, 12, 13, 4, 5, 10, 11, 6, 7, 14, 15);
    const __m256i pairs = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    const __m128i alphaBytes =
        _mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    std::int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgba + x * 4));
        __m256i lo = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(in));
        __m256i hi = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(in, 1));
        const __m256i aLo = _mm256_shuffle_epi8(lo, alphaWords);
        const __m256i aHi = _mm256_shuffle_epi8(hi, alphaWords);
        // Same scaling as SumsOf, each channel word against its pixel's alpha; products up to
        // 65025 fit an unsigned word.
        if (mode == AlphaMode::Straight) {
            lo = _mm256_mullo_epi16(lo, aLo);
            hi = _mm256_mullo_epi16(hi, aHi);
        } else {
            const __m256i k255 = _mm256_set1_epi16(255);
            lo = _mm256_mullo_epi16(_mm256_min_epu16(lo, aLo), k255);
            hi = _mm256_mullo_epi16(_mm256_min_epu16(hi, aHi), k255);
        }
        // XOR with 0x8000 subtracts 32768 modulo 2^16, turning 0..65025 into −32768..32257 as
        // signed words.
        lo = _mm256_xor_si256(lo, offset);
        hi = _mm256_xor_si256(hi, offset);
        // Per lane: pixels 0 1 4 5 (low lane) and 2 3 6 7 (high lane).
        const __m256i y = _mm256_add_epi32(
            _mm256_hadd_epi32(_mm256_madd_epi16(lo, cY), _mm256_madd_epi16(hi, cY)), lumaBias);
        // madd leaves two partial sums per pixel, which hadd adds into one; chroma needs no offset
        // bias because its coefficients sum to 0.
        const __m256i u = _mm256_hadd_epi32(_mm256_madd_epi16(lo, cU), _mm256_madd_epi16(hi, cU));
        const __m256i v = _mm256_hadd_epi32(_mm256_madd_epi16(lo, cV), _mm256_madd_epi16(hi, cV));
        // Pair sums: U01 U45 V01 V45 (low lane), U23 U67 V23 V67 (high lane).
        const __m256i uv = _mm256_add_epi32(_mm256_hadd_epi32(u, v), chromaBias);
        // The same rounding as LumaOf and ChromaOf, done as shifts of the biased sums.
        const __m256i luma = _mm256_add_epi32(_mm256_srai_epi32(y, 23), _mm256_set1_epi32(16));
        const __m256i chroma = _mm256_add_epi32(_mm256_srai_epi32(uv, 24), _mm256_set1_epi32(128));
        // packs narrows to words with saturation and the shuffle puts each pair into Y U Y V
        // order; packus then saturates to bytes, holding each lane's bytes twice.
        const __m256i words = _mm256_shuffle_epi8(_mm256_packs_epi32(luma, chroma), order);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        // The permute takes one copy of each lane's two pairs and interleaves the lanes, so the 16
        // stored bytes hold the four pairs in pixel order.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(yuyv + x * 2),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, pairs)));
        if (a13) {
            // The eight alpha bytes, the first half's four then the second's, widened to words for
            // A13Of.
            const __m128i alpha =
                _mm_unpacklo_epi32(_mm_shuffle_epi8(_mm256_castsi256_si128(in), alphaBytes),
                                   _mm_shuffle_epi8(_mm256_extracti128_si256(in, 1), alphaBytes));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(a13 + x), A13Of(_mm_cvtepu8_epi16(alpha)));
        }
    }
    // x is a multiple of 8, so the reference starts on a pair boundary at byte x·2.
    if (x < width)
        RgbaRowToFrameRowReference(rgba + x * 4, width - x, mode, yuyv + x * 2,
                                   a13 ? a13 + x : nullptr);
}

// A premultiplied channel limited to 0 .. A·2^16.
__attribute__((target("avx2"))) __m256i Limit(__m256i p, __m256i top) {
    // The clamp from ChannelOf, lane by lane with signed 32-bit min and max.
    return _mm256_min_epi32(_mm256_max_epi32(p, _mm256_setzero_si256()), top);
}

// Straight channel: ((p + 2^7) >> 8) · recip + 2^22) >> 23, in 32 bits.
__attribute__((target("avx2"))) __m256i Unpremultiply(__m256i p, __m256i recip) {
    // The straight conversion from ChannelOf; the static_asserts on kUnpremultiply keep the 32-bit
    // product below overflow.
    const __m256i steps256 = _mm256_srli_epi32(_mm256_add_epi32(p, _mm256_set1_epi32(1 << 7)), 8);
    const __m256i straight = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(steps256, recip), _mm256_set1_epi32(1 << 22)), 23);
    return _mm256_min_epi32(straight, _mm256_set1_epi32(255));
}

// Reads 16 YUYV bytes for eight pixels; the shuffles gather the luma bytes and give each pixel its
// pair's U and V, widened to 32-bit lanes.
__attribute__((target("avx2"))) void FrameRowToRgbaRowAvx2(const std::uint8_t* yuyv,
                                                           const std::uint16_t* a13,
                                                           std::int32_t width, AlphaMode mode,
                                                           std::uint8_t* rgba) {
    const __m128i lumaBytes =
        _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i uBytes = _mm_setr_epi8(1, 1, 5, 5, 9, 9, 13, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i vBytes =
        _mm_setr_epi8(3, 3, 7, 7, 11, 11, 15, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    const std::int32_t* recipTable = reinterpret_cast<const std::int32_t*>(kUnpremultiply.data());
    std::int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yuyv + x * 2));
        const __m256i y = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(e, lumaBytes)),
                                           _mm256_set1_epi32(16));
        const __m256i u = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(e, uBytes)),
                                           _mm256_set1_epi32(128));
        const __m256i v = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(e, vBytes)),
                                           _mm256_set1_epi32(128));
        __m256i a = _mm256_set1_epi32(255);
        if (a13) {
            // A13 is signed: clamp to 0..4096, then (v·255 + 2048) >> 12 as a rounded
            // high multiply.
            const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a13 + x));
            const __m128i clamped =
                _mm_min_epi16(_mm_max_epi16(raw, _mm_setzero_si128()), _mm_set1_epi16(4096));
            // 2040 = 255·8, so mulhrs's (x·2040 + 2^14) >> 15 is that expression: 4096 gives 255
            // and 2048 gives 128.
            a = _mm256_cvtepu16_epi32(_mm_mulhrs_epi16(clamped, _mm_set1_epi16(2040)));
        }
        // The sums of FrameRowToRgbaRowReference; with y at most 239 and chroma within ±128 each
        // product stays inside 32 bits.
        const __m256i ky = _mm256_mullo_epi32(y, _mm256_set1_epi32(kRY));
        // A·2^16, the upper clamp for each premultiplied channel.
        const __m256i top = _mm256_slli_epi32(a, 16);
        __m256i r = Limit(_mm256_add_epi32(ky, _mm256_mullo_epi32(v, _mm256_set1_epi32(kRV))), top);
        __m256i g = Limit(
            _mm256_sub_epi32(_mm256_sub_epi32(ky, _mm256_mullo_epi32(u, _mm256_set1_epi32(kGU))),
                             _mm256_mullo_epi32(v, _mm256_set1_epi32(kGV))),
            top);
        __m256i b = Limit(_mm256_add_epi32(ky, _mm256_mullo_epi32(u, _mm256_set1_epi32(kBU))), top);
        if (mode == AlphaMode::Premultiplied) {
            const __m256i half = _mm256_set1_epi32(1 << 15);
            r = _mm256_srli_epi32(_mm256_add_epi32(r, half), 16);
            g = _mm256_srli_epi32(_mm256_add_epi32(g, half), 16);
            b = _mm256_srli_epi32(_mm256_add_epi32(b, half), 16);
        } else {
            // Each lane's alpha indexes kUnpremultiply, 4 bytes an entry.
            const __m256i recip = _mm256_i32gather_epi32(recipTable, a, 4);
            r = Unpremultiply(r, recip);
            g = Unpremultiply(g, recip);
            b = Unpremultiply(b, recip);
        }
        // Every channel is at most 255, so shifting and ORing stores bytes R, G, B, A in order on
        // little-endian x86.
        const __m256i pixels =
            _mm256_or_si256(_mm256_or_si256(r, _mm256_slli_epi32(g, 8)),
                            _mm256_or_si256(_mm256_slli_epi32(b, 16), _mm256_slli_epi32(a, 24)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgba + x * 4), pixels);
    }
    if (x < width) // x is even: the rest starts on a pixel pair
        FrameRowToRgbaRowReference(yuyv + x * 2, a13 ? a13 + x : nullptr, width - x, mode,
                                   rgba + x * 4);
}

// Sixteen pixels a step on processors with AVX-512, the same arithmetic as the AVX2 rows.
// GCC 12's AVX-512 headers start their results from an undefined vector and then warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx2,avx512f"))) __m128i BytesOf(__m256i elements, __m256i select) {
    // Eight chosen bytes of each 16-byte half, the halves side by side.
    const __m256i picked = _mm256_shuffle_epi8(elements, select);
    // Immediate 0b1000 puts 64-bit elements 0 and 2, the low half of each 128-bit lane, side by
    // side in the low 128 bits.
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(picked, 0b1000));
}

__attribute__((target("avx2,avx512f"))) __m512i Limit512(__m512i p, __m512i top) {
    return _mm512_min_epi32(_mm512_max_epi32(p, _mm512_setzero_si512()), top);
}

__attribute__((target("avx2,avx512f"))) __m512i Unpremultiply512(__m512i p, __m512i recip) {
    const __m512i steps256 = _mm512_srli_epi32(_mm512_add_epi32(p, _mm512_set1_epi32(1 << 7)), 8);
    const __m512i straight = _mm512_srli_epi32(
        _mm512_add_epi32(_mm512_mullo_epi32(steps256, recip), _mm512_set1_epi32(1 << 22)), 23);
    return _mm512_min_epi32(straight, _mm512_set1_epi32(255));
}

// The steps of the AVX2 row on sixteen pixels, 32 YUYV bytes a step; BytesOf gathers each byte set
// across both 16-byte halves.
__attribute__((target("avx2,avx512f"))) void
FrameRowToRgbaRowAvx512(const std::uint8_t* yuyv, const std::uint16_t* a13, std::int32_t width,
                        AlphaMode mode, std::uint8_t* rgba) {
    const __m256i lumaBytes =
        _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1, 0, 2, 4, 6, 8,
                         10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i uBytes =
        _mm256_setr_epi8(1, 1, 5, 5, 9, 9, 13, 13, -1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 5, 5, 9, 9,
                         13, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i vBytes =
        _mm256_setr_epi8(3, 3, 7, 7, 11, 11, 15, 15, -1, -1, -1, -1, -1, -1, -1, -1, 3, 3, 7, 7, 11,
                         11, 15, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    const std::int32_t* recipTable = reinterpret_cast<const std::int32_t*>(kUnpremultiply.data());
    std::int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(yuyv + x * 2));
        const __m512i y =
            _mm512_sub_epi32(_mm512_cvtepu8_epi32(BytesOf(e, lumaBytes)), _mm512_set1_epi32(16));
        const __m512i u =
            _mm512_sub_epi32(_mm512_cvtepu8_epi32(BytesOf(e, uBytes)), _mm512_set1_epi32(128));
        const __m512i v =
            _mm512_sub_epi32(_mm512_cvtepu8_epi32(BytesOf(e, vBytes)), _mm512_set1_epi32(128));
        __m512i a = _mm512_set1_epi32(255);
        if (a13) {
            const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a13 + x));
            const __m256i clamped = _mm256_min_epi16(_mm256_max_epi16(raw, _mm256_setzero_si256()),
                                                     _mm256_set1_epi16(4096));
            a = _mm512_cvtepu16_epi32(_mm256_mulhrs_epi16(clamped, _mm256_set1_epi16(2040)));
        }
        const __m512i ky = _mm512_mullo_epi32(y, _mm512_set1_epi32(kRY));
        const __m512i top = _mm512_slli_epi32(a, 16);
        __m512i r =
            Limit512(_mm512_add_epi32(ky, _mm512_mullo_epi32(v, _mm512_set1_epi32(kRV))), top);
        __m512i g = Limit512(
            _mm512_sub_epi32(_mm512_sub_epi32(ky, _mm512_mullo_epi32(u, _mm512_set1_epi32(kGU))),
                             _mm512_mullo_epi32(v, _mm512_set1_epi32(kGV))),
            top);
        __m512i b =
            Limit512(_mm512_add_epi32(ky, _mm512_mullo_epi32(u, _mm512_set1_epi32(kBU))), top);
        if (mode == AlphaMode::Premultiplied) {
            const __m512i half = _mm512_set1_epi32(1 << 15);
            r = _mm512_srli_epi32(_mm512_add_epi32(r, half), 16);
            g = _mm512_srli_epi32(_mm512_add_epi32(g, half), 16);
            b = _mm512_srli_epi32(_mm512_add_epi32(b, half), 16);
        } else {
            // The AVX-512 gather takes its index before the base, the reverse of the AVX2 one.
            const __m512i recip = _mm512_i32gather_epi32(a, recipTable, 4);
            r = Unpremultiply512(r, recip);
            g = Unpremultiply512(g, recip);
            b = Unpremultiply512(b, recip);
        }
        const __m512i pixels =
            _mm512_or_si512(_mm512_or_si512(r, _mm512_slli_epi32(g, 8)),
                            _mm512_or_si512(_mm512_slli_epi32(b, 16), _mm512_slli_epi32(a, 24)));
        _mm512_storeu_si512(rgba + x * 4, pixels);
    }
    // x is a multiple of 16; the AVX2 row takes the next groups of eight and its reference the
    // last few pixels.
    if (x < width)
        FrameRowToRgbaRowAvx2(yuyv + x * 2, a13 ? a13 + x : nullptr, width - x, mode, rgba + x * 4);
}

__attribute__((target("avx2,avx512f,avx512bw"))) void
RgbaRowToFrameRowAvx512(const std::uint8_t* rgba, std::int32_t width, AlphaMode mode,
                        std::uint8_t* yuyv, std::uint16_t* a13) {
    // One pixel a 32-bit lane: words (R·A - 32768, G·A - 32768) and (B·A - 32768, 0) feed
    // madd, and neighbouring lanes make the pairs.
    const __m512i byteMask = _mm512_set1_epi32(0xFF);
    // 0x8000 sits only in each lane's low word; g is offset before its shift up, so both words of
    // rg carry the offset while bx's upper word stays 0.
    const __m512i offset = _mm512_set1_epi32(0x8000);
    // R's coefficient sits in the low word and G's in the high word; negatives are masked to 16
    // bits so their sign bits do not spill into the neighbouring word.
    const __m512i cYRG = _mm512_set1_epi32(std::int32_t(std::uint32_t(kYG) << 16 | (kYR & 0xFFFF)));
    const __m512i cYB = _mm512_set1_epi32(kYB);
    const __m512i cURG = _mm512_set1_epi32(std::int32_t(std::uint32_t(kUG) << 16 | (kUR & 0xFFFF)));
    const __m512i cUB = _mm512_set1_epi32(kUB);
    const __m512i cVRG = _mm512_set1_epi32(std::int32_t(std::uint32_t(kVG) << 16 | (kVR & 0xFFFF)));
    // kVB is negative, so it is masked to leave the upper word 0 to meet bx's zero word; the
    // positive kYB and kUB need no mask.
    const __m512i cVB = _mm512_set1_epi32(kVB & 0xFFFF);
    const __m512i lumaBias = _mm512_set1_epi32(32768 * (kYR + kYG + kYB) + (1 << 22));
    const __m512i chromaBias = _mm512_set1_epi32(1 << 23);
    std::int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m512i in = _mm512_loadu_si512(rgba + x * 4);
        __m512i r = _mm512_and_si512(in, byteMask);
        __m512i g = _mm512_and_si512(_mm512_srli_epi32(in, 8), byteMask);
        __m512i b = _mm512_and_si512(_mm512_srli_epi32(in, 16), byteMask);
        const __m512i a = _mm512_srli_epi32(in, 24);
        if (mode == AlphaMode::Straight) {
            // A 16-bit multiply is enough: each lane's low word is at most 255 and its high word
            // 0, so the low word gets X·A and the high word stays 0.
            r = _mm512_mullo_epi16(r, a);
            g = _mm512_mullo_epi16(g, a);
            b = _mm512_mullo_epi16(b, a);
        } else {
            const __m512i k255 = _mm512_set1_epi32(255);
            r = _mm512_mullo_epi16(_mm512_min_epu32(r, a), k255);
            g = _mm512_mullo_epi16(_mm512_min_epu32(g, a), k255);
            b = _mm512_mullo_epi16(_mm512_min_epu32(b, a), k255);
        }
        const __m512i rg = _mm512_or_si512(_mm512_xor_si512(r, offset),
                                           _mm512_slli_epi32(_mm512_xor_si512(g, offset), 16));
        const __m512i bx = _mm512_xor_si512(b, offset);
        const __m512i y = _mm512_add_epi32(
            _mm512_add_epi32(_mm512_madd_epi16(rg, cYRG), _mm512_madd_epi16(bx, cYB)), lumaBias);
        // Each lane now holds one pixel's full sums, with the luma bias added once as in the AVX2
        // row.
        const __m512i u = _mm512_add_epi32(_mm512_madd_epi16(rg, cURG), _mm512_madd_epi16(bx, cUB));
        const __m512i v = _mm512_add_epi32(_mm512_madd_epi16(rg, cVRG), _mm512_madd_epi16(bx, cVB));
        // Even lanes: the pair's chroma sums; odd lanes are left over and dropped below.
        const __m512i uPair = _mm512_add_epi32(
            _mm512_srai_epi32(
                _mm512_add_epi32(_mm512_add_epi32(u, _mm512_srli_epi64(u, 32)), chromaBias), 24),
            _mm512_set1_epi32(128));
        // Shifting each 64-bit element right by 32 lays the odd pixel's sum onto the even one, so
        // the even lane gets the pair sum; bias and shift by 24 match ChromaOf.
        const __m512i vPair = _mm512_add_epi32(
            _mm512_srai_epi32(
                _mm512_add_epi32(_mm512_add_epi32(v, _mm512_srli_epi64(v, 32)), chromaBias), 24),
            _mm512_set1_epi32(128));
        const __m512i luma = _mm512_add_epi32(_mm512_srai_epi32(y, 23), _mm512_set1_epi32(16));
        // Per 64-bit element (one pair), the first luma stays in byte 0, the second moves from bit
        // 32 to byte 2, U goes to byte 1 and V to byte 3; what lies above bit 31 is dropped by the
        // narrowing below.
        const __m512i elements =
            _mm512_or_si512(_mm512_or_si512(_mm512_and_si512(luma, _mm512_set1_epi64(0xFF)),
                                            _mm512_srli_epi64(luma, 16)),
                            _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(uPair, byteMask), 8),
                                            _mm512_slli_epi32(vPair, 24)));
        // Narrowing keeps the low 32 bits of each element: 8 pairs, 32 bytes.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(yuyv + x * 2),
                            _mm512_cvtepi64_epi32(elements));
        if (a13) {
            // A13Of's formula in 32-bit lanes, narrowed to 16 bits for the store.
            const __m512i sixteen = _mm512_slli_epi32(a, 4);
            const __m512i value = _mm512_add_epi32(
                sixteen, _mm512_srli_epi32(_mm512_add_epi32(sixteen, _mm512_set1_epi32(128)), 8));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(a13 + x), _mm512_cvtepi32_epi16(value));
        }
    }
    // Fewer than 16 pixels remain; the AVX2 row takes them.
    if (x < width)
        RgbaRowToFrameRowAvx2(rgba + x * 4, width - x, mode, yuyv + x * 2, a13 ? a13 + x : nullptr);
}

#pragma GCC diagnostic pop

// AVX2 is required too because the AVX-512 rows hand their rest to the AVX2 rows; the static keeps
// the checks to the first call.
bool HaveAvx512() {
    static const bool avx512 = __builtin_cpu_supports("avx512f") &&
                               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx2");
    return avx512;
}

bool HaveAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
} // namespace

// Any width works, as each wide row passes its remainder down to a narrower one.
void RgbaRowToFrameRow(const std::uint8_t* rgba, std::int32_t width, AlphaMode mode,
                       std::uint8_t* yuyv, std::uint16_t* a13) {
    if (HaveAvx512())
        RgbaRowToFrameRowAvx512(rgba, width, mode, yuyv, a13);
    else if (HaveAvx2())
        RgbaRowToFrameRowAvx2(rgba, width, mode, yuyv, a13);
    else
        RgbaRowToFrameRowReference(rgba, width, mode, yuyv, a13);
}

// The same choice for the reverse direction.
void FrameRowToRgbaRow(const std::uint8_t* yuyv, const std::uint16_t* a13, std::int32_t width,
                       AlphaMode mode, std::uint8_t* rgba) {
    if (HaveAvx512())
        FrameRowToRgbaRowAvx512(yuyv, a13, width, mode, rgba);
    else if (HaveAvx2())
        FrameRowToRgbaRowAvx2(yuyv, a13, width, mode, rgba);
    else
        FrameRowToRgbaRowReference(yuyv, a13, width, mode, rgba);
}
} // namespace hostkit
