#pragma once
// Where the preset thumbnails (bitmaps 12043..12060, 48 x 48) live in the Qt resource.
#include <cstdint>
#include <string>

inline std::string PresetBitmapPath(std::int32_t bitmapId) {
    return ":/bitmaps/" + std::to_string(bitmapId) + ".png";
}
