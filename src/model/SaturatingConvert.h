#pragma once
// Conversions of computed values that may come from package data (NaN, infinities, huge
// magnitudes): defined for every input.
#include <cmath>
#include <cstdint>
#include <limits>

// Truncation toward zero, saturated to the int32 range; NaN gives 0.
inline std::int32_t SaturatingTruncate(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Nearest float; magnitudes beyond the float range become infinities, as IEEE rounding does.
inline float NarrowToFloat(double value) {
    constexpr double kOverflow = 0x1.ffffffp+127; // halfway between FLT_MAX and 2^128
    if (std::isnan(value) || std::fabs(value) < kOverflow)
        return static_cast<float>(value);
    return value > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
}
