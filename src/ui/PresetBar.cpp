/*
 * Turns the preset table into the contents of the bar and the menu: category names, up to ten
 * button states per category and one popup per category. It also maps a button or menu command
 * back to a preset id.
 */
#include "ui/PresetBar.h"

#include "model/PresetTable.h"
#include "ui/RecordCommands.h"

std::vector<SPresetCategoryItem> PresetCategoryItems() {
    std::vector<SPresetCategoryItem> items;
    for (std::int32_t id : kPresetCategories)
        items.push_back({id, PresetName(id)});
    return items;
}

std::array<SPresetButtonState, kPresetButtonCount> PresetButtonsOf(std::int32_t categoryId) {
    std::array<SPresetButtonState, kPresetButtonCount> buttons{};
    const SPresetEntry* category = GetPresetInfo(categoryId);
    // An unknown id, or one that is not a category, gives ten hidden buttons. A category with
    // three presets fills buttons 0..2 and leaves 3..9 hidden.
    if (!category || !category->isCategory)
        return buttons;
    int k = 0;
    for (const SPresetEntry& entry : PresetsOfCategory(categoryId)) {
        if (k >= kPresetButtonCount)
            break;
        buttons[static_cast<std::size_t>(k++)] = {true, entry.id, PresetName(entry.id),
                                                  entry.thumbnail};
    }
    return buttons;
}

std::int32_t PresetOfButton(std::int32_t categoryId, int n) {
    if (categoryId < 0 || n < 1 || n > kPresetButtonCount)
        return -1;
    // The table is not consulted: category 11 with button 2 gives preset 13.
    return categoryId + n;
}

std::vector<SPresetMenuPopup> PresetMenuPopups() {
    std::vector<SPresetMenuPopup> popups;
    for (std::int32_t id = 0; id < kPresetTableEnd; ++id) {
        const SPresetEntry* entry = GetPresetInfo(id);
        // The walk ends at the first id without an entry. A preset met before any category goes
        // into no popup.
        if (!entry)
            break;
        if (entry->isCategory)
            popups.push_back({PresetName(id), {}});
        else if (!popups.empty())
            popups.back().items.push_back({kPresetCommandBase + id, PresetName(id)});
    }
    return popups;
}

std::int32_t PresetOfCommand(std::int32_t command) {
    if (command < kPresetCommandBase || command > kPresetCommandLast)
        return -1;
    return command - kPresetCommandBase;
}
