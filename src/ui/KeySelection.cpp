/*
 * Every timeline key edit runs on ForEachKey, which flattens layers, effects and their int and
 * float parameters into CKeyRef visits. Deletion instead goes through each effect's own
 * RemoveSelectedKeys. The selection is only the keys' selected flags, so nothing is kept between
 * calls.
 */
#include "ui/KeySelection.h"

#include "model/ParamLists.h"

#include <algorithm>
#include <limits>

void ForEachKey(const SLayerList& layers, const std::function<void(CKeyRef)>& visit) {
    for (const auto& layer : layers.layers)
        for (const auto& effect : layer->effects) {
            // A fresh list per effect; GetAllPrm fills it with that effect's parameters, ints
            // visited before floats.
            SParamLists lists;
            effect->GetAllPrm(lists);
            for (SIntParam* p : lists.Ints())
                for (auto& key : p->keys)
                    visit(CKeyRef(&key));
            for (SFloatParam* p : lists.Floats())
                for (auto& key : p->keys)
                    visit(CKeyRef(&key));
        }
}

std::set<CKeyRef> SelectedKeys(const SLayerList& layers) {
    std::set<CKeyRef> selected;
    ForEachKey(layers, [&](CKeyRef key) {
        if (key.Selected())
            selected.insert(key);
    });
    return selected;
}

bool AnyKeySelected(const SLayerList& layers) {
    bool any = false;
    // Walks every key even after a hit; once any is true the short-circuit skips further Selected
    // calls.
    ForEachKey(layers, [&](CKeyRef key) { any = any || key.Selected(); });
    return any;
}

bool DragSelectedKeys(const SLayerList& layers, CKeyRef dragKey, std::int32_t target) {
    if (!dragKey)
        return false;
    // Read before any key moves, since the drag key is normally selected too and its frame changes
    // in the loop.
    const std::int64_t from = dragKey.Frame();
    bool changed = false;
    // The selection is gathered first, so moving keys during the loop does not alter which keys
    // are visited.
    for (CKeyRef key : SelectedKeys(layers)) {
        // Computed in 64 bits, then clamped to 0 .. int32 max; e.g. drag key at 10, target 4: a
        // key at 3 lands on 0, a key at 20 on 14.
        const std::int64_t moved = std::clamp<std::int64_t>(
            std::int64_t{target} + key.Frame() - from, 0, std::numeric_limits<std::int32_t>::max());
        changed = changed || moved != key.Frame();
        key.MoveTo(static_cast<std::int32_t>(moved));
    }
    return changed;
}

void DeleteSelectedKeys(SLayerList& layers) {
    for (auto& layer : layers.layers)
        for (auto& effect : layer->effects)
            effect->RemoveSelectedKeys();
    // Keys left after the removal lose their selected flag here as well.
    layers.ClearKeySelection();
}

void SetSelectedInterpolation(const SLayerList& layers, std::int32_t code) {
    ForEachKey(layers, [&](CKeyRef key) {
        if (key.Selected())
            key.SetInterpolation(code);
    });
}

SInterpolationChecks InterpolationChecksOfSelection(const SLayerList& layers) {
    bool any = false, allLinear = true, allBezier = true;
    ForEachKey(layers, [&](CKeyRef key) {
        if (!key.Selected())
            return;
        // Unselected keys returned above, so any is true only when the selection is not empty,
        // which keeps both checks false for an empty selection.
        any = true;
        allLinear = allLinear && key.Interpolation() == kInterpolationLinear;
        allBezier = allBezier && key.Interpolation() == kInterpolationBezier;
    });
    return {any && allLinear, any && allBezier};
}
