#pragma once
// The time at which a render pass evaluates parameters: the field that comes second in time
// is evaluated half a frame later than the first.
#include "pixel/FieldView.h"

#include <cstdint>

// FieldMode is the pixel layer's (pixel/FieldView.h); these are the model's names for it.
inline constexpr FieldMode kFieldFirst = kFieldModeFirst;
inline constexpr FieldMode kFieldSecond = kFieldModeSecond;
inline constexpr FieldMode kFieldProgressive = kFieldModeFrame;

enum VideoType : std::int32_t {
    kVideoEvenFieldFirst = 0,
    kVideoOddFieldFirst = 1,
    kVideoProgressive = 2,
};

inline double FieldTime(std::int32_t frame, std::int32_t fieldMode, std::int32_t videoType) {
    double x = static_cast<double>(frame);
    if ((videoType == kVideoEvenFieldFirst && fieldMode == kFieldSecond) ||
        (videoType == kVideoOddFieldFirst && fieldMode == kFieldFirst))
        x += 0.5;
    return x;
}
