/*
 * Registers the float X and Y scales, 0 to 99999, default 100.
 */
#include "model/EffectResize.h"

namespace {
constexpr SParamDefinition kX{ParamKind::Float, "X(%)", "X(%)", 0, 99999, 100, 1};
constexpr SParamDefinition kY{ParamKind::Float, "Y(%)", "Y(%)", 0, 99999, 100, 2};
} // namespace

void CEffectResize::GetMembers(SParamMembers& out) {
    out.Add(kX, x);
    out.Add(kY, y);
}
