#pragma once
// Conversions between the editor's 16-bit alpha (A13: 0 transparent, 4096 opaque) and the 8-bit
// alpha plane (A8). Each has a scalar rule and a vector path chosen at run time; both give the
// same bytes for every input.
#include <cstdint>

// A8 = (((A13 * 65287) >> 19) + 1) >> 1 in 32-bit signed arithmetic, low 8 bits stored.
void ConvertA13RowToA8(std::uint8_t* dst, const std::int16_t* src, int pixelCount);
// A13 = (A8 * 32897) >> 11 for both pixels of each pair.
void ConvertA8RowToA13(std::int16_t* dst, const std::uint8_t* src, int pairCount);

// The two paths, for tests and benchmarks. The vector forms need SSE4.2 (check first).
void ConvertA13RowToA8_Scalar(std::uint8_t* dst, const std::int16_t* src, int pixelCount);
void ConvertA8RowToA13_Scalar(std::int16_t* dst, const std::uint8_t* src, int pairCount);
void ConvertA13RowToA8_Sse42(std::uint8_t* dst, const std::int16_t* src, int pixelCount);
void ConvertA8RowToA13_Sse42(std::int16_t* dst, const std::uint8_t* src, int pairCount);
bool AlphaRowsHaveVectorPath();

inline std::uint8_t A13ToA8(std::int16_t a13) {
    const std::int32_t v = static_cast<std::int32_t>(a13) * 65287;
    return static_cast<std::uint8_t>(((v >> 19) + 1) >> 1);
}

inline std::int16_t A8ToA13(std::uint8_t a8) {
    return static_cast<std::int16_t>((static_cast<std::int32_t>(a8) * 32897) >> 11);
}
