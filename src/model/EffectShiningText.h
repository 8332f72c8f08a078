#pragma once
// Shine (4): a coloured glow around the bright parts of the image.
#include "model/Effect.h"

class CEffectShiningText final : public CEffect {
public:
    CEffectShiningText() { effectId = kEffectShine; }
    void GetMembers(SParamMembers& out) override;

    SIntParam threshold;
    SIntParam radius;
    SIntParam r;
    SIntParam g;
    SIntParam b;
    SFloatParam brightness;
};
