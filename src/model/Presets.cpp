#include "model/Presets.h"

#include "log/Log.h"
#include "model/VideoFilterParameter.h"

namespace {
// CopyLayersTo leaves out an effect it could not copy; a preset is only taken whole.
bool SameShape(const SLayerList& a, const SLayerList& b) {
    if (a.Size() != b.Size())
        return false;
    for (std::size_t i = 0; i < a.Size(); ++i)
        if (a[i].effects.size() != b[i].effects.size())
            return false;
    return true;
}
} // namespace

bool GetPreset(std::int32_t id, SLayerList& destination) {
    destination.ClearLayers();
    const SPresetEntry* entry = GetPresetInfo(id);
    if (!entry) {
        LogWrite1(id, "GetInfo @Preset:GetPre NG", "E", __LINE__);
        return false;
    }
    if (!entry->data || entry->size == 0) {
        LogWrite1(id, "Err @Preset:GetPre NG", "E", __LINE__);
        return false;
    }
    // Only the layers are taken; the package's version word and safe colour stay behind.
    CVideoFilterParameter record;
    if (!record.Unpack(entry->data, static_cast<std::size_t>(entry->size))) {
        LogWrite1(id, "Unpack @Preset:GetPre NG", "E", __LINE__);
        return false;
    }
    record.layers.CopyLayersTo(destination);
    if (!SameShape(record.layers, destination)) {
        LogWrite1(id, "Copy @Preset:GetPre NG", "E", __LINE__);
        destination.ClearLayers();
        return false;
    }
    record.layers.ClearLayers();
    return true;
}
