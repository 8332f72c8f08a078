#pragma once
// The built-in presets: eight categories, each followed by its presets (42 in all), with their
// names, thumbnails and packages. The table lives for the process; its packages are made on
// first use.
#include <cstddef>
#include <cstdint>
#include <span>

struct SPresetEntry {
    // Equal to the entry's position; kPresetTableEnd marks the end of the table.
    std::int32_t id;
    // 1 = category heading, 0 = preset.
    std::int32_t isCategory;
    // The preset's package in the packed form; null for a category.
    const std::uint8_t* data;
    // Length of the package in bytes; 0 for a category.
    std::uint64_t size;
    // UTF-8 names in the two interface languages.
    const char* nameEnglish;
    const char* nameJapanese;
    // Bitmap resource id of the 48 x 48 thumbnail; 0 for a category.
    std::int32_t thumbnail;
};

// Id of the entry that ends the table.
inline constexpr std::int32_t kPresetTableEnd = 50;

// The entry with this id, or null; searched from the start up to the end marker.
const SPresetEntry* GetPresetInfo(std::int32_t id);
// Name in the interface language; empty for an unknown id.
const char* PresetName(std::int32_t id);
// Thumbnail id; 0 for an unknown id or a category.
std::int32_t PresetThumbnail(std::int32_t id);
// The entries after the one with this id up to the next category or the end; empty for an
// unknown id.
std::span<const SPresetEntry> PresetsOfCategory(std::int32_t id);
// 0-based position of a preset after its category heading; 0 for an unknown id or a category.
std::int32_t PresetPositionInCategory(std::int32_t id);
// Id of the preset (never a category) whose English or Japanese name is exactly this text,
// or -1.
std::int32_t PresetIdByName(const char* name);
