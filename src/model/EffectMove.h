#pragma once
// Move (1): shifts the image by X and Y frame pixels.
#include "model/Effect.h"
#include "model/EffectMoveOldV100.h"

class CEffectMove final : public CEffect {
public:
    CEffectMove() { effectId = kEffectMove; }
    void GetMembers(SParamMembers& out) override;
    std::uint32_t GetFormatVersion() const override { return kFormatVersion101; }
    // Version 0x00010000 stored integer offsets: read them into the old layout, then convert.
    bool GetAllPrmOld(SParamLists& out, std::uint32_t version) override;
    bool ConvToCurrent(std::uint32_t version) override;

    SFloatParam x;
    SFloatParam y;
    CEffectMove_old_V100 old;
};
