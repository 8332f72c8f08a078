#pragma once
// Trail (12): particles streaming from the image along a direction.
#include "model/Effect.h"

class CEffectTrail final : public CEffect {
public:
    CEffectTrail() { effectId = kEffectTrail; }
    void GetMembers(SParamMembers& out) override;

    SIntParam specifyRgb; // 0 or 1
    SIntParam r;
    SIntParam g;
    SIntParam b;
    SFloatParam opacity;
    SFloatParam lengthX;
    SFloatParam lengthY;
    SFloatParam speed;
    SFloatParam density;
    SFloatParam sizeX;
    SFloatParam sizeY;
};
