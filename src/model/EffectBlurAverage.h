#pragma once
// Blur (Average) (2, box blur once) and Blur (3, box blur twice): radii in frame pixels.
#include "model/Effect.h"

class CEffectBlurAverage final : public CEffect {
public:
    CEffectBlurAverage() { effectId = kEffectBlurAverage; }
    void GetMembers(SParamMembers& out) override;

    SIntParam x;
    SIntParam y;
};
