#pragma once
// Wave (11): shifts rows along a sine wave, with a gradient about a centre row.
#include "model/Effect.h"

class CEffectWave final : public CEffect {
public:
    CEffectWave() { effectId = kEffectWave; }
    void GetMembers(SParamMembers& out) override;

    SIntParam amplitude;
    SIntParam waveLength;
    SIntParam phase;
    SFloatParam gradient;
    SFloatParam gradientCenter;
};
