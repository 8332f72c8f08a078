#pragma once
// Move as stored by packages of version 0x00010000: integer pixel offsets. Lives only inside
// CEffectMove to read such packages; never created by identifier.
#include "model/Effect.h"

class CEffectMove_old_V100 final : public CEffect {
public:
    CEffectMove_old_V100() { effectId = kEffectMove; }
    void GetMembers(SParamMembers& out) override;

    SIntParam x;
    SIntParam y;
};
