#pragma once
// Opacity (5): scales the image's alpha.
#include "model/Effect.h"

class CEffectOpacity final : public CEffect {
public:
    CEffectOpacity() { effectId = kEffectOpacity; }
    void GetMembers(SParamMembers& out) override;

    SFloatParam opacity;
};
