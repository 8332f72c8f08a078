/*
 * Turns a preset's layer list into package bytes. For the older version word, each Move effect is
 * first swapped for its integer form. The list is then packed through CVideoFilterParameter with
 * safe colour 0, and the leading version word is overwritten with the one asked for.
 */
#include "model/PresetPackage.h"

#include "model/EffectMove.h"
#include "model/PackedBytes.h"
#include "model/SaturatingConvert.h"
#include "model/VideoFilterParameter.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {
std::int32_t ToInt(float value) {
    // nearbyint rounds in the current rounding mode, ties to even by default, so 2.5 gives 2 and
    // 3.5 gives 4; NaN gives 0 and values past the int32 range saturate.
    return SaturatingTruncate(std::nearbyint(static_cast<double>(value)));
}

void ToIntParam(const SFloatParam& from, SIntParam& to) {
    to.value = ToInt(from.value);
    to.keyed = from.keyed;
    to.reserved = from.reserved;
    // Keys already in the target are dropped, so it ends with exactly the source's keys in the
    // same order.
    to.keys.clear();
    for (const SKeyFrame<float>& k : from.keys) {
        SKeyFrame<std::int32_t> key;
        key.frame = k.frame;
        key.exactFrame = k.exactFrame;
        key.interpolation = k.interpolation;
        key.value = ToInt(k.value);
        to.keys.push_back(key);
    }
}

// Replaces every Move by its integer layout; it packs to the same size under the same id.
void UseOldMoveLayout(SLayerList& layers) {
    for (auto& layer : layers.layers) {
        for (auto& effect : layer->effects) {
            const auto* current = dynamic_cast<const CEffectMove*>(effect.get());
            if (!current)
                continue;
            const CEffectMove& move = *current;
            auto old = std::make_unique<CEffectMove_old_V100>();
            old->enabled = move.enabled;
            ToIntParam(move.x, old->x);
            ToIntParam(move.y, old->y);
            effect = std::move(old);
        }
    }
}
} // namespace

std::vector<std::uint8_t> PackPresetPackage(SLayerList&& layers, std::uint32_t version) {
    if (version == kFormatVersion100)
        UseOldMoveLayout(layers);
    CVideoFilterParameter record;
    record.safeColor = 0;
    record.layers = std::move(layers);
    std::vector<std::uint8_t> bytes(record.GetPackedSize());
    if (!record.Pack(bytes.data(), bytes.size()))
        return {};
    // The record always packs its own version word; a preset keeps the one it was made with.
    std::uint8_t* cursor = bytes.data();
    std::size_t left = bytes.size();
    packed::Write<std::uint32_t>(cursor, left, version);
    return bytes;
}
