#pragma once
// Packs a preset's layers as a package of a given version word, safe colour off.
#include "model/LayerList.h"

#include <cstdint>
#include <vector>

// Version 0x00010000 writes Move in its integer layout, whose values are the float values
// rounded; every other effect has the same layout in both versions. Takes the layers over.
// Empty on a failed pack (logged by the packer).
std::vector<std::uint8_t> PackPresetPackage(SLayerList&& layers, std::uint32_t version);
