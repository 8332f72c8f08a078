#pragma once
#include <cstddef>
#include <cstdint>

// Interpolation codes of a key; the code governs the segment that starts at the key.
enum KeyInterpolation : std::int32_t {
    kInterpolationLinear = 0,
    kInterpolationBezier = 1,
};

// One key of a parameter. V is std::int32_t or float, as the parameter.
template <class V> struct SKeyFrame {
    std::int32_t frame = 0;
    // Unrounded position kept across rescales; 0.0 means "not set", frame applies.
    double exactFrame = 0.0;
    std::int32_t interpolation = kInterpolationLinear;
    V value{};
    // Timeline selection; never packed.
    bool selected = false;
};

// Bytes of one packed key: frame, exactFrame, value, interpolation.
inline constexpr std::size_t kPackedKeySize = 20;
