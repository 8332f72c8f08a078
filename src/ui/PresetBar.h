#pragma once
// What the preset bar and the Preset menu show: the category list, the ten buttons of a
// category with captions and thumbnails, and the menu's popups, all from the preset table.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Category ids in the list's order.
inline constexpr std::array<std::int32_t, 8> kPresetCategories = {0, 11, 15, 20, 30, 38, 41, 44};
inline constexpr int kPresetButtonCount = 10;

struct SPresetCategoryItem {
    std::int32_t id;
    // In the interface language.
    std::string name;
};
std::vector<SPresetCategoryItem> PresetCategoryItems();

struct SPresetButtonState {
    // Hidden and disabled when false; the rest is then empty.
    bool shown = false;
    std::int32_t presetId = -1;
    std::string caption;
    std::int32_t thumbnail = 0;
};
// Buttons 1..10 (index 0..9) for a category; a category with fewer presets leaves the rest
// hidden, as does an unknown id.
std::array<SPresetButtonState, kPresetButtonCount> PresetButtonsOf(std::int32_t categoryId);
// The preset button n (1..10) applies: category id + n, or -1 without a category.
std::int32_t PresetOfButton(std::int32_t categoryId, int n);

struct SPresetMenuItem {
    std::int32_t command;
    std::string name;
};
struct SPresetMenuPopup {
    std::string title;
    std::vector<SPresetMenuItem> items;
};
// One popup per category of the table, in order, each holding its presets.
std::vector<SPresetMenuPopup> PresetMenuPopups();
// Preset of a menu command, or -1 outside 42000..43000.
std::int32_t PresetOfCommand(std::int32_t command);
