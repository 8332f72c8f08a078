#pragma once
// Resize (8): scales the image by X and Y percent.
#include "model/Effect.h"

class CEffectResize final : public CEffect {
public:
    CEffectResize() { effectId = kEffectResize; }
    void GetMembers(SParamMembers& out) override;

    SFloatParam x;
    SFloatParam y;
};
