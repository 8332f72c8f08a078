#pragma once
// Mask (7): an elliptical window with soft edges, optionally inverted.
#include "model/Effect.h"

class CEffectMask final : public CEffect {
public:
    CEffectMask() { effectId = kEffectMask; }
    void GetMembers(SParamMembers& out) override;

    SIntParam positionX;
    SIntParam positionY;
    SFloatParam sizeX;
    SFloatParam sizeY;
    SFloatParam rotate;
    SIntParam inverse; // 0 or 1
    SIntParam edgeBlur;
};
