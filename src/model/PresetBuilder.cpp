/*
 * Builds preset content in place: layers are appended to a list, effects to the end of a layer's
 * chain with their effect id set and unset parameters filled, and keys to a parameter in the order
 * given. Nothing here sorts or removes keys.
 */
#include "model/PresetBuilder.h"

#include <cmath>
#include <memory>
#include <type_traits>

namespace preset {
namespace {
template <class P> void AppendKey(P& param, const SKey& key) {
    typename P::Key k;
    k.frame = key.frame;
    k.exactFrame = key.exactFrame;
    k.interpolation = key.interpolation;
    // Float parameters take the value as is; integer parameters round it with lround, halves away
    // from zero: 2.5 gives 3 and -2.5 gives -3.
    if constexpr (std::is_same_v<typename P::Value, float>)
        k.value = static_cast<float>(key.value);
    else
        k.value = static_cast<std::int32_t>(std::lround(key.value));
    param.keys.push_back(k);
    // Only keyed is set; the static value stays as it was.
    param.keyed = true;
}

template <class T> T& Append(SLayer& layer, std::int32_t effectId) {
    auto effect = std::make_unique<T>();
    effect->effectId = effectId;
    effect->SetUnsetToDefaults();
    // The reference stays valid after the move, as the effect lives on the heap and only its
    // owning pointer moves into the vector.
    T& ref = *effect;
    layer.effects.push_back(std::move(effect));
    return ref;
}
} // namespace

void AddKey(SIntParam& param, const SKey& key) {
    AppendKey(param, key);
}

void AddKey(SFloatParam& param, const SKey& key) {
    AppendKey(param, key);
}

void Keys(SIntParam& param, std::initializer_list<SKey> keys) {
    for (const SKey& key : keys)
        AppendKey(param, key);
}

void Keys(SFloatParam& param, std::initializer_list<SKey> keys) {
    for (const SKey& key : keys)
        AppendKey(param, key);
}

void KeysEach(SFloatParam& x, SFloatParam& y, std::initializer_list<SKey> keys) {
    // x receives every key before y does; both get identical copies.
    Keys(x, keys);
    Keys(y, keys);
}

SLayer& AddLayer(SLayerList& layers, bool reservedFlag) {
    auto layer = std::make_unique<SLayer>();
    layer->enabled = true;
    // Unlike SLayer::CreateDefault, the caller chooses reservedFlag.
    layer->reservedFlag = reservedFlag;
    SLayer& ref = *layer;
    layers.layers.push_back(std::move(layer));
    return ref;
}

CEffectMove& Move(SLayer& layer) {
    return Append<CEffectMove>(layer, kEffectMove);
}
CEffectBlurAverage& Blur(SLayer& layer) {
    return Append<CEffectBlurAverage>(layer, kEffectBlur);
}
CEffectShiningText& Shine(SLayer& layer) {
    return Append<CEffectShiningText>(layer, kEffectShine);
}
CEffectOpacity& Opacity(SLayer& layer) {
    return Append<CEffectOpacity>(layer, kEffectOpacity);
}
CEffectRotate& Rotate3D(SLayer& layer) {
    return Append<CEffectRotate>(layer, kEffectRotate);
}
CEffectMask& Mask(SLayer& layer) {
    return Append<CEffectMask>(layer, kEffectMask);
}
CEffectResize& Resize(SLayer& layer) {
    return Append<CEffectResize>(layer, kEffectResize);
}
CEffectMotionBlur& AfterImage(SLayer& layer) {
    return Append<CEffectMotionBlur>(layer, kEffectAfterImage);
}
CEffectMotionBlurPreMultiply& MotionBlur(SLayer& layer) {
    return Append<CEffectMotionBlurPreMultiply>(layer, kEffectMotionBlur);
}
CEffectWave& Wave(SLayer& layer) {
    return Append<CEffectWave>(layer, kEffectWave);
}
CEffectTrail& Trail(SLayer& layer) {
    return Append<CEffectTrail>(layer, kEffectTrail);
}

} // namespace preset
