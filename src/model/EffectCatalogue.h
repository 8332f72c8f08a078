#pragma once
// The effects a layer can hold, by identifier.
#include "model/Effect.h"

#include <cstdint>
#include <memory>

struct SLayerList;

// A new effect of the class for the identifier with effectId set, or null outside 1..12.
std::unique_ptr<CEffect> CreateEffect(std::int32_t effectId);
// Name in the interface language; empty outside 1..12.
const char* EffectName(std::int32_t effectId);
const char* EffectNameEnglish(std::int32_t effectId);
const char* EffectNameJapanese(std::int32_t effectId);
// After Image and Motion Blur effects in all layers, enabled or not.
int CountMotionBlurEffects(const SLayerList& layers);
// How many After Image and Motion Blur effects a record may hold together.
inline constexpr int kMaxMotionBlurEffects = 30;
