#pragma once
// Values a parameter holds until its row panel gives it the catalogue default.
#include <cfloat>
#include <climits>
#include <cstdint>

inline constexpr std::int32_t kUnsetInt = INT_MIN;
inline constexpr float kUnsetFloat = FLT_MIN; // bit pattern 0x00800000

template <class V> constexpr V UnsetValue();
template <> constexpr std::int32_t UnsetValue<std::int32_t>() {
    return kUnsetInt;
}
template <> constexpr float UnsetValue<float>() {
    return kUnsetFloat;
}
