/*
 * Lists the box blur's two integer radii, X then Y, which is also their packing order.
 */
#include "model/EffectBlurAverage.h"

namespace {
constexpr SParamDefinition kX{ParamKind::Int, "X(px)", "X(px)", 0, 1000, 20, 1};
constexpr SParamDefinition kY{ParamKind::Int, "Y(px)", "Y(px)", 0, 1000, 20, 2};
} // namespace

void CEffectBlurAverage::GetMembers(SParamMembers& out) {
    out.Add(kX, x);
    out.Add(kY, y);
}
