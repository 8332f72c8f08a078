#pragma once
// Loading a built-in preset into a layer list.
#include "model/LayerList.h"
#include "model/PresetTable.h"

#include <cstdint>

// Replaces the destination's layers by the preset's. On failure (unknown id, a category, a
// package that does not read) the destination is left empty and the failure is logged.
bool GetPreset(std::int32_t id, SLayerList& destination);
