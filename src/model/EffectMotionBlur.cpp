/*
 * Gives After Image and Motion Blur the same single integer parameter under two definitions with
 * one English label but different Japanese labels and defaults, 50 against 90.
 */
#include "model/EffectMotionBlur.h"

namespace {
constexpr SParamDefinition kAfterImageOpacity{
    ParamKind::Int, "Blur Opacity(%)", "不透明度(%)", 0, 100, 50, 1};
constexpr SParamDefinition kMotionBlurOpacity{
    ParamKind::Int, "Blur Opacity(%)", "比率(%)", 0, 100, 90, 1};
} // namespace

void CEffectMotionBlur::GetMembers(SParamMembers& out) {
    out.Add(kAfterImageOpacity, blurOpacity);
}

void CEffectMotionBlurPreMultiply::GetMembers(SParamMembers& out) {
    out.Add(kMotionBlurOpacity, blurOpacity);
}
