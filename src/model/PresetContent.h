#pragma once
// The content of every built-in preset: its layers, effects, static values and keys.
#include "model/LayerList.h"

#include <cstdint>

// Appends the preset's layers to the list; false for an id that is not a preset.
bool BuildPresetLayers(std::int32_t id, SLayerList& layers);
