/*
 * Registers the single float opacity, 0 to 100, default 100.
 */
#include "model/EffectOpacity.h"

namespace {
constexpr SParamDefinition kOpacity{ParamKind::Float, "Opacity(%)", "不透明度(%)", 0, 100, 100, 1};
} // namespace

void CEffectOpacity::GetMembers(SParamMembers& out) {
    out.Add(kOpacity, opacity);
}
