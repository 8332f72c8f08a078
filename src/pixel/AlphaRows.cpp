/*
 * Converts rows of alpha between the 16-bit and 8-bit forms. At run time it picks either a scalar
 * loop or an SSE4.2 loop that does eight pixels per step and finishes any remainder with the
 * scalar helpers. The vector code repeats the scalar arithmetic lane by lane in 32-bit integers,
 * so both give the same bytes.
 */
#include "pixel/AlphaRows.h"

#include "platform/CpuFeatures.h"

#include <immintrin.h>

void ConvertA13RowToA8_Scalar(std::uint8_t* dst, const std::int16_t* src, int pixelCount) {
    for (int i = 0; i < pixelCount; ++i)
        dst[i] = A13ToA8(src[i]);
}

void ConvertA8RowToA13_Scalar(std::int16_t* dst, const std::uint8_t* src, int pairCount) {
    for (int i = 0; i < pairCount * 2; ++i)
        dst[i] = A8ToA13(src[i]);
}

// Eight pixels per step: widen to 32 bits, multiply, shift arithmetically, keep the low byte.
__attribute__((target("sse4.2"))) void
ConvertA13RowToA8_Sse42(std::uint8_t* dst, const std::int16_t* src, int pixelCount) {
    // Worked case: 4096 * 65287 = 267415552; shifting right by 19 gives 510, and adding 1 then
    // shifting right by 1 gives 255. Every int16 times 65287 stays within int32, so
    // _mm_mullo_epi32 keeps the exact product.
    const __m128i factor = _mm_set1_epi32(65287);
    const __m128i one = _mm_set1_epi32(1);
    // The masks take byte 0 of each 32-bit lane, the low byte the scalar cast keeps, and -1
    // entries write zero. The second mask places the upper four pixels in bytes 4 to 7, so the OR
    // holds all eight.
    const __m128i lowBytes =
        _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i lowBytesHigh =
        _mm_setr_epi8(-1, -1, -1, -1, 0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1);
    int i = 0;
    for (; i + 8 <= pixelCount; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i lo = _mm_cvtepi16_epi32(a);
        // Shifting the register right by 8 bytes brings pixels 4 to 7 down for widening.
        __m128i hi = _mm_cvtepi16_epi32(_mm_srli_si128(a, 8));
        lo = _mm_srai_epi32(_mm_add_epi32(_mm_srai_epi32(_mm_mullo_epi32(lo, factor), 19), one), 1);
        hi = _mm_srai_epi32(_mm_add_epi32(_mm_srai_epi32(_mm_mullo_epi32(hi, factor), 19), one), 1);
        const __m128i bytes =
            _mm_or_si128(_mm_shuffle_epi8(lo, lowBytes), _mm_shuffle_epi8(hi, lowBytesHigh));
        // Only the low 8 bytes are stored, one per pixel.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), bytes);
    }
    for (; i < pixelCount; ++i)
        dst[i] = A13ToA8(src[i]);
}

// Eight pixels (four pairs) per step; (a * 32897) >> 11 fits 32 bits for every byte.
__attribute__((target("sse4.2"))) void
ConvertA8RowToA13_Sse42(std::int16_t* dst, const std::uint8_t* src, int pairCount) {
    const __m128i factor = _mm_set1_epi32(32897);
    const int pixelCount = pairCount * 2;
    int i = 0;
    for (; i + 8 <= pixelCount; i += 8) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        __m128i lo = _mm_cvtepu8_epi32(a);
        __m128i hi = _mm_cvtepu8_epi32(_mm_srli_si128(a, 4));
        // For 255, 255 * 32897 = 8388735, and shifting right by 11 gives 4096. Results never
        // exceed 4096, so the saturating pack to int16 never clips.
        lo = _mm_srai_epi32(_mm_mullo_epi32(lo, factor), 11);
        hi = _mm_srai_epi32(_mm_mullo_epi32(hi, factor), 11);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packs_epi32(lo, hi));
    }
    for (; i < pixelCount; ++i)
        dst[i] = A8ToA13(src[i]);
}

bool AlphaRowsHaveVectorPath() {
    // The CPU is queried once, on the first call; C++ makes this static initialisation
    // thread-safe.
    static const bool supported = platform::CpuSupportsSse42();
    return supported;
}

void ConvertA13RowToA8(std::uint8_t* dst, const std::int16_t* src, int pixelCount) {
    if (AlphaRowsHaveVectorPath())
        ConvertA13RowToA8_Sse42(dst, src, pixelCount);
    else
        ConvertA13RowToA8_Scalar(dst, src, pixelCount);
}

void ConvertA8RowToA13(std::int16_t* dst, const std::uint8_t* src, int pairCount) {
    if (AlphaRowsHaveVectorPath())
        ConvertA8RowToA13_Sse42(dst, src, pairCount);
    else
        ConvertA8RowToA13_Scalar(dst, src, pairCount);
}
