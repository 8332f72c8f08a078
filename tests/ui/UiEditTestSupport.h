#pragma once
// Records for the settings window's edit tests.
#include "model/EffectCatalogue.h"
#include "model/Effects.h"
#include "model/VideoFilterParameter.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

namespace uitest {
// Layers (first on top) each listing effect ids; nothing keyed.
inline void FillRecord(SLayerList& list, std::initializer_list<std::vector<int>> layers) {
    for (const auto& ids : layers) {
        auto layer = std::make_unique<SLayer>();
        for (int id : ids)
            layer->effects.push_back(CreateEffect(id));
        list.layers.push_back(std::move(layer));
    }
}

template <class P>
typename P::Key& AddKey(P& param, std::int32_t frame, typename P::Value value,
                        std::int32_t interpolation = kInterpolationLinear) {
    typename P::Key key;
    key.frame = frame;
    key.value = value;
    key.interpolation = interpolation;
    param.keys.push_back(key);
    param.keyed = true;
    return param.keys.back();
}

inline CEffectMove& MoveOf(const SLayerList& list, std::size_t layer, std::size_t effect) {
    return static_cast<CEffectMove&>(*list[layer].effects[effect]);
}

// Sets the interface language for the texts chosen after it.
inline void UseLanguage(bool japanese) {
    setenv("LC_ALL", japanese ? "ja_JP.UTF-8" : "en_US.UTF-8", 1);
}
} // namespace uitest
