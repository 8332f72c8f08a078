/*
 * Registers the glow's six parameters. The five integers come before the float brightness, so the
 * packed order matches the member order.
 */
#include "model/EffectShiningText.h"

namespace {
constexpr SParamDefinition kThreshold{ParamKind::Int, "Threshold", "しきい値", 0, 255, 0, 3};
constexpr SParamDefinition kRadius{ParamKind::Int, "Radius(px)", "半径(px)", 0, 200, 20, 2};
constexpr SParamDefinition kR{ParamKind::Int, "R", "R", 0, 255, 128, 4};
constexpr SParamDefinition kG{ParamKind::Int, "G", "G", 0, 255, 128, 5};
constexpr SParamDefinition kB{ParamKind::Int, "B", "B", 0, 255, 128, 6};
constexpr SParamDefinition kBrightness{ParamKind::Float, "Brightness(%)", "強度(%)", 0, 100, 60, 1};
} // namespace

// Inserting a parameter among the integers shifts every later packed value, since packing follows
// these calls.
void CEffectShiningText::GetMembers(SParamMembers& out) {
    out.Add(kThreshold, threshold);
    out.Add(kRadius, radius);
    out.Add(kR, r);
    out.Add(kG, g);
    out.Add(kB, b);
    out.Add(kBrightness, brightness);
}
