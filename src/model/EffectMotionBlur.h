#pragma once
// After Image (9) and Motion Blur (10): blends earlier frames of the layer into the current
// one, the second on premultiplied colours. Same layout, different label and default.
#include "model/Effect.h"

class CEffectMotionBlur : public CEffect {
public:
    CEffectMotionBlur() { effectId = kEffectAfterImage; }
    void GetMembers(SParamMembers& out) override;

    SIntParam blurOpacity;
};

class CEffectMotionBlurPreMultiply final : public CEffectMotionBlur {
public:
    CEffectMotionBlurPreMultiply() { effectId = kEffectMotionBlur; }
    void GetMembers(SParamMembers& out) override;
};
