/*
 * Lists the preset table, grouped by category. The outer loop walks the table ids and takes only
 * the category entries; each category's presets then come from PresetsOfCategory. Text output
 * prints names in the interface language. JSON output gathers one object per preset into a single
 * array, printed at the end, and unpacks every preset's package to report its last key frame and
 * length.
 */
#include "PresetsCommand.h"

#include "model/PresetTable.h"
#include "model/VideoFilterParameter.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace vmfx {
namespace {
// A package that does not unpack reports 0, so its length appears as one frame.
std::int64_t LastKeyFrame(const SPresetEntry& preset) {
    CVideoFilterParameter record;
    return record.Unpack(preset.data, static_cast<std::size_t>(preset.size))
               ? record.layers.LastKeyFrame()
               : 0;
}
} // namespace

int RunPresets(bool json) {
    nlohmann::json list = nlohmann::json::array();
    for (std::int32_t id = 0; id < kPresetTableEnd; ++id) {
        const SPresetEntry* entry = GetPresetInfo(id);
        if (!entry || !entry->isCategory)
            continue;
        if (!json)
            std::printf("%s\n", PresetName(id));
        // Only presets reached through a category are listed, whether the output is text or JSON.
        for (const SPresetEntry& preset : PresetsOfCategory(id)) {
            if (!json) {
                std::printf("  %2d  %s\n", preset.id, PresetName(preset.id));
                continue;
            }
            // Unpacking happens only for JSON, so the text listing stays cheap.
            const std::int64_t lastKey = LastKeyFrame(preset);
            list.push_back({{"id", preset.id},
                            {"name", preset.nameEnglish},
                            {"nameJapanese", preset.nameJapanese},
                            {"category", entry->nameEnglish},
                            {"categoryJapanese", entry->nameJapanese},
                            {"lastKeyFrame", lastKey},
                            {"length", lastKey + 1}});
        }
    }
    if (json)
        std::printf("%s\n", list.dump(2).c_str());
    return 0;
}
} // namespace vmfx
