#pragma once
// 3D Rotate (6): rotation about three axes with perspective, around a centre in pixels.
#include "model/Effect.h"

class CEffectRotate final : public CEffect {
public:
    CEffectRotate() { effectId = kEffectRotate; }
    void GetMembers(SParamMembers& out) override;

    SFloatParam rotateX;
    SFloatParam rotateY;
    SFloatParam rotateZ;
    SFloatParam viewPoint;
    SIntParam centerX;
    SIntParam centerY;
};
