#pragma once
// Derivations shared by the image operations: frame pixels to view pixels, rounding, the aspect
// ratio of the pass. Every conversion of a value that may come from a package saturates, so
// NaN and huge values give a defined result.
#include "effect/common/FrameParam.h"

#include <cmath>
#include <cstdint>

// double -> int toward zero; NaN gives 0, values beyond the int range give its ends.
inline int SaturatingTruncD(double value) {
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// Rounded to the nearest integer, halves rounded up.
inline int RoundHalfUp(double value) {
    return SaturatingTruncD(std::floor(value + 0.5));
}

// A frame-pixel quantity in pixels of the pass's resolution.
inline double ByDivisor(double value, const FrameParam& fp) {
    return value / fp.divisor;
}

// First aspect value over the second.
inline float AspectRatioOf(const FrameParam& fp) {
    return static_cast<float>(fp.aspect[0]) / static_cast<float>(fp.aspect[1]);
}

// A float that is not finite becomes `fallback`.
inline float FiniteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}
