/*
 * Defines Move's float offsets and reads packages of version 0x00010000, whose offsets were
 * integers. For that version, GetAllPrmOld hands out the lists of the nested old-layout object, so
 * the read bytes land in its integer parameters. ConvToCurrent then copies them into x and y. Both
 * refuse every other version.
 */
#include "model/EffectMove.h"

namespace {
constexpr SParamDefinition kX{ParamKind::Float, "X(px)", "X(px)", -10000, 10000, 0, 1};
constexpr SParamDefinition kY{ParamKind::Float, "Y(px)", "Y(px)", -10000, 10000, 0, 2};

// Replaces the destination's keys outright. Frames, unrounded positions, interpolation and
// selection carry over, and integers within the ±10000 range convert exactly.
void ConvertToFloat(const SIntParam& from, SFloatParam& to) {
    to.value = static_cast<float>(from.value);
    to.keyed = from.keyed;
    to.reserved = from.reserved;
    to.keys.clear();
    to.keys.reserve(from.keys.size());
    for (const SKeyFrame<std::int32_t>& k : from.keys) {
        SKeyFrame<float> key;
        key.frame = k.frame;
        key.exactFrame = k.exactFrame;
        key.interpolation = k.interpolation;
        key.selected = k.selected;
        key.value = static_cast<float>(k.value);
        to.keys.push_back(key);
    }
}
} // namespace

void CEffectMove::GetMembers(SParamMembers& out) {
    out.Add(kX, x);
    out.Add(kY, y);
}

bool CEffectMove::GetAllPrmOld(SParamLists& out, std::uint32_t version) {
    if (version != kFormatVersion100)
        return false;
    old.GetAllPrm(out);
    return true;
}

bool CEffectMove::ConvToCurrent(std::uint32_t version) {
    if (version != kFormatVersion100)
        return false;
    ConvertToFloat(old.x, x);
    ConvertToFloat(old.y, y);
    return true;
}
