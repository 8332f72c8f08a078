#include "PresetsCommand.h"

#include "model/PresetTable.h"

#include <cstdio>

namespace vmfx {
int RunPresets() {
    for (std::int32_t id = 0; id < kPresetTableEnd; ++id) {
        const SPresetEntry* entry = GetPresetInfo(id);
        if (!entry || !entry->isCategory)
            continue;
        std::printf("%s\n", PresetName(id));
        for (const SPresetEntry& preset : PresetsOfCategory(id))
            std::printf("  %2d  %s\n", preset.id, PresetName(preset.id));
    }
    return 0;
}
} // namespace vmfx
