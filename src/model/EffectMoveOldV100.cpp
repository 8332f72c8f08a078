/*
 * Lists the old Move layout's integer X and Y, with the current Move's labels and range.
 */
#include "model/EffectMoveOldV100.h"

namespace {
constexpr SParamDefinition kX{ParamKind::Int, "X(px)", "X(px)", -10000, 10000, 0, 1};
constexpr SParamDefinition kY{ParamKind::Int, "Y(px)", "Y(px)", -10000, 10000, 0, 2};
} // namespace

void CEffectMove_old_V100::GetMembers(SParamMembers& out) {
    out.Add(kX, x);
    out.Add(kY, y);
}
