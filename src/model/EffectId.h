#pragma once
#include <cstdint>

// Effect identifiers as stored in packages.
enum EffectId : std::int32_t {
    kEffectMove = 1,
    kEffectBlurAverage = 2,
    kEffectBlur = 3,
    kEffectShine = 4,
    kEffectOpacity = 5,
    kEffectRotate = 6,
    kEffectMask = 7,
    kEffectResize = 8,
    kEffectAfterImage = 9,
    kEffectMotionBlur = 10,
    kEffectWave = 11,
    kEffectTrail = 12,
    kEffectIdEnd = 13, // one past the last identifier; ends the name tables
};

inline constexpr bool IsKnownEffectId(std::int32_t id) {
    return id >= kEffectMove && id < kEffectIdEnd;
}
