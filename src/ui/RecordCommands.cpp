/*
 * Carries out the settings window's record commands on a layer list: adding, inserting, moving and
 * deleting layers and effects, resetting, and loading presets. Targets are found by address, and
 * an unknown one gives an outcome holding only a failure text. A successful change sets changed
 * and may also ask for a full rebuild with a cleared selection, or name the one layer whose effect
 * order changed. Moves past either end, deleting the only layer, and targets that name nothing
 * return an empty outcome that is neither failed nor changed.
 */
#include "ui/RecordCommands.h"

#include "model/EffectCatalogue.h"
#include "model/Presets.h"
#include "platform/UiLanguage.h"
#include "ui/UndoHistory.h"

#include <algorithm>
#include <cstdio>

namespace {
using namespace command_text;

// The outcome carries only the text; changed stays false.
SCommandOutcome Failure(const char* text) {
    SCommandOutcome outcome;
    outcome.failure = text;
    return outcome;
}

// Matching is by address, not by content, so -1 means this exact layer is not in the list.
std::ptrdiff_t IndexOfLayer(const SLayerList& layers, const SLayer* layer) {
    const auto it = std::find_if(layers.layers.begin(), layers.layers.end(),
                                 [&](const auto& l) { return l.get() == layer; });
    return it == layers.layers.end() ? -1 : it - layers.layers.begin();
}

std::ptrdiff_t IndexOfEffect(const SLayer& layer, const CEffect* effect) {
    const auto it = std::find_if(layer.effects.begin(), layer.effects.end(),
                                 [&](const auto& e) { return e.get() == effect; });
    return it == layer.effects.end() ? -1 : it - layer.effects.begin();
}
} // namespace

std::unique_ptr<SLayer> MakeNewLayer() {
    auto layer = std::make_unique<SLayer>();
    layer->enabled = true;
    layer->reservedFlag = false;
    // The set mark makes the next BuildPanels give this layer a new panel.
    layer->panelMark = true;
    layer->expanded = 1;
    return layer;
}

void AppendNewLayer(SLayerList& layers) {
    // The marks are cleared before the push, so the new layer keeps the mark that MakeNewLayer
    // gave it.
    ClearAllPanelMarks(layers);
    layers.layers.push_back(MakeNewLayer());
}

bool MotionBlurLimitReached(const SLayerList& layers, std::int32_t effectId) {
    // Only effect ids 9 and 10 count against the limit, so any other id is never refused here. The
    // result is true once the count has reached kMaxMotionBlurEffects.
    return (effectId == 9 || effectId == 10) &&
           CountMotionBlurEffects(layers) >= kMaxMotionBlurEffects;
}

std::string MotionBlurLimitMessage() {
    const char* format = platform::IsJapaneseUi() ? "%sと%sは合計%d個まで使用できます。"
                                                  : "%s and %s are available up to %d.";
    // A message longer than the 255 characters snprintf can write is cut short, not overrun.
    char text[256];
    std::snprintf(text, sizeof text, format, EffectName(9), EffectName(10), kMaxMotionBlurEffects);
    return text;
}

std::string ResetQuestion() {
    return platform::IsJapaneseUi() ? "リセットしますか？" : "Are you sure you want to reset?";
}

SCommandOutcome InsertEffect(SLayerList& layers, std::int32_t effectId,
                             const SCommandTarget& target) {
    std::unique_ptr<CEffect> effect = CreateEffect(effectId);
    // Nothing in the list changes when the effect id yields no effect.
    if (!effect)
        return Failure(kUndefinedEffect);
    SCommandOutcome outcome;
    switch (target.kind) {
    case SCommandTarget::Kind::Layer: {
        const auto i = IndexOfLayer(layers, target.layer);
        if (i < 0)
            return Failure(kLayerNotFound);
        ClearAllPanelMarks(layers);
        // A layer target appends the effect at the end of that layer.
        layers[static_cast<std::size_t>(i)].effects.push_back(std::move(effect));
        break;
    }
    case SCommandTarget::Kind::Parameter:
    case SCommandTarget::Kind::Effect: {
        if (!target.effect)
            return Failure(kNoParentEffect);
        // Both the effect and its layer must be given and found; each missing piece has its own
        // failure text.
        const auto i = target.layer ? IndexOfLayer(layers, target.layer) : -1;
        if (i < 0)
            return Failure(kNoParentLayer);
        SLayer& layer = layers[static_cast<std::size_t>(i)];
        const auto position = IndexOfEffect(layer, target.effect);
        if (position < 0)
            return Failure(kInsertPositionUnknown2);
        if (static_cast<std::size_t>(position) >= layer.effects.size())
            return Failure(kInsertPositionUnknown1);
        ClearAllPanelMarks(layers);
        // The new effect goes right after the target's effect: with effects A, B, C and B targeted
        // (position 1), it is inserted at 2, giving A, B, new, C.
        layer.effects.insert(layer.effects.begin() + position + 1, std::move(effect));
        outcome.reorderedLayer = &layer;
        break;
    }
    case SCommandTarget::Kind::None:
        if (layers.layers.empty())
            return Failure(kNoLayer);
        ClearAllPanelMarks(layers);
        // Without a target, the effect goes to the end of the last layer.
        layers.layers.back()->effects.push_back(std::move(effect));
        break;
    }
    outcome.changed = true;
    return outcome;
}

SCommandOutcome MoveTarget(SLayerList& layers, const SCommandTarget& target, bool down) {
    SCommandOutcome outcome;
    switch (target.kind) {
    case SCommandTarget::Kind::Layer: {
        const auto i = IndexOfLayer(layers, target.layer);
        if (i < 0)
            return Failure(kLayerToRemoveUnknown);
        const auto to = down ? i + 1 : i - 1;
        // Moving the first layer up or the last layer down changes nothing and reports no failure;
        // effects below follow the same rule.
        if (to < 0 || static_cast<std::size_t>(to) >= layers.layers.size())
            return outcome;
        std::swap(layers.layers[static_cast<std::size_t>(i)],
                  layers.layers[static_cast<std::size_t>(to)]);
        // A layer move marks everything and asks for a full rebuild with a cleared selection,
        // while an effect move below only names its layer.
        MarkAllForPanels(layers);
        outcome.rebuildAll = true;
        outcome.clearSelection = true;
        break;
    }
    case SCommandTarget::Kind::Effect: {
        const auto l = target.layer ? IndexOfLayer(layers, target.layer) : -1;
        SLayer* layer = l < 0 ? nullptr : &layers[static_cast<std::size_t>(l)];
        const auto i = layer ? IndexOfEffect(*layer, target.effect) : -1;
        if (i < 0)
            return Failure(kEffectToRemoveUnknown);
        const auto to = down ? i + 1 : i - 1;
        if (to < 0 || static_cast<std::size_t>(to) >= layer->effects.size())
            return outcome;
        std::swap(layer->effects[static_cast<std::size_t>(i)],
                  layer->effects[static_cast<std::size_t>(to)]);
        ClearAllPanelMarks(layers);
        outcome.reorderedLayer = layer;
        break;
    }
    case SCommandTarget::Kind::Parameter:
    case SCommandTarget::Kind::None:
        // Parameters are never moved on their own.
        return outcome;
    }
    outcome.changed = true;
    return outcome;
}

SCommandOutcome DeleteTarget(SLayerList& layers, const SCommandTarget& target) {
    SCommandOutcome outcome;
    switch (target.kind) {
    case SCommandTarget::Kind::Layer: {
        // The only remaining layer is never deleted; the call returns an unchanged outcome.
        if (layers.layers.size() <= 1)
            return outcome;
        const auto i = IndexOfLayer(layers, target.layer);
        if (i < 0)
            return Failure(kLayerToRemoveUnknown);
        layers.layers.erase(layers.layers.begin() + i);
        break;
    }
    case SCommandTarget::Kind::Parameter:
    // A parameter target deletes its whole effect.
    case SCommandTarget::Kind::Effect: {
        if (!target.effect)
            return Failure(kNoParentEffect);
        const auto l = target.layer ? IndexOfLayer(layers, target.layer) : -1;
        SLayer* layer = l < 0 ? nullptr : &layers[static_cast<std::size_t>(l)];
        const auto i = layer ? IndexOfEffect(*layer, target.effect) : -1;
        if (i < 0)
            return Failure(kEffectToRemoveUnknown);
        layer->effects.erase(layer->effects.begin() + i);
        break;
    }
    case SCommandTarget::Kind::None:
        return outcome;
    }
    // Any deletion marks every layer and effect for new panels and asks for a full rebuild and a
    // cleared selection.
    MarkAllForPanels(layers);
    outcome.changed = true;
    outcome.rebuildAll = true;
    outcome.clearSelection = true;
    return outcome;
}

void ResetLayers(SLayerList& layers) {
    // After ClearLayers one fresh layer is added, and everything is marked for new panels.
    layers.ClearLayers();
    layers.layers.push_back(MakeNewLayer());
    MarkAllForPanels(layers);
}

bool ApplyPreset(SLayerList& layers, std::int32_t presetId) {
    SLayerList loaded;
    const bool ok = GetPreset(presetId, loaded);
    // When GetPreset fails, the list keeps its layers, but they are still marked and their
    // expansion reset below, and false is returned.
    if (ok)
        layers = std::move(loaded);
    MarkAllForPanels(layers);
    // Each layer's expanded is set to 1 and each effect's to 0, whether or not the preset loaded.
    for (auto& layer : layers.layers) {
        layer->expanded = 1;
        for (auto& effect : layer->effects)
            effect->expanded = 0;
    }
    return ok;
}
