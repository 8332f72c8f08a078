#pragma once
// Small helpers that let each preset's content read as one effect per line and one key per
// item: Keys(Move(layer).x, {B(0, -3000), B(6, 200), L(9, 0)}).
#include "model/Effects.h"
#include "model/LayerList.h"

#include <cstdint>
#include <initializer_list>

namespace preset {

// One key as written in a preset: frame, value, interpolation and, where a rescale left it,
// the unrounded position.
struct SKey {
    std::int32_t frame;
    double value;
    std::int32_t interpolation;
    double exactFrame = 0.0;

    constexpr SKey At(double exact) const {
        SKey key = *this;
        key.exactFrame = exact;
        return key;
    }
};

constexpr SKey B(std::int32_t frame, double value) {
    return {frame, value, kInterpolationBezier};
}
constexpr SKey L(std::int32_t frame, double value) {
    return {frame, value, kInterpolationLinear};
}

// Makes the parameter keyed and appends the keys in the order given.
void Keys(SIntParam& param, std::initializer_list<SKey> keys);
void Keys(SFloatParam& param, std::initializer_list<SKey> keys);
// The same keys on both parameters ("X and Y each").
void KeysEach(SFloatParam& x, SFloatParam& y, std::initializer_list<SKey> keys);
void AddKey(SIntParam& param, const SKey& key);
void AddKey(SFloatParam& param, const SKey& key);

// Appends an enabled layer.
SLayer& AddLayer(SLayerList& layers, bool reservedFlag = true);

// Append an enabled effect to the end of the layer's chain, every parameter at its catalogue
// default.
CEffectMove& Move(SLayer& layer);
CEffectBlurAverage& Blur(SLayer& layer);
CEffectShiningText& Shine(SLayer& layer);
CEffectOpacity& Opacity(SLayer& layer);
CEffectRotate& Rotate3D(SLayer& layer);
CEffectMask& Mask(SLayer& layer);
CEffectResize& Resize(SLayer& layer);
CEffectMotionBlur& AfterImage(SLayer& layer);
CEffectMotionBlurPreMultiply& MotionBlur(SLayer& layer);
CEffectWave& Wave(SLayer& layer);
CEffectTrail& Trail(SLayer& layer);

} // namespace preset
