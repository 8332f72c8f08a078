/*
 * Registers the rotation's six parameters. Integers pack before floats, so the packed order is
 * centerX, centerY, then rotateX, rotateY, rotateZ, viewPoint, unlike the member order. Moving an
 * Add call changes that layout.
 */
#include "model/EffectRotate.h"

namespace {
constexpr SParamDefinition kRotateX{ParamKind::Float, "X(deg)", "回転X(°)", -36000, 36000, 0, 1};
constexpr SParamDefinition kRotateY{ParamKind::Float, "Y(deg)", "回転Y(°)", -36000, 36000, 0, 2};
constexpr SParamDefinition kRotateZ{ParamKind::Float, "Z(deg)", "回転Z(°)", -36000, 36000, 0, 3};
constexpr SParamDefinition kViewPoint{ParamKind::Float, "ViewPoint(%)", "遠近(%)", 0, 100, 50, 4};
constexpr SParamDefinition kCenterX{
    ParamKind::Int, "CenterX", "回転中心X(px)", -10000, 10000, 0, 5};
constexpr SParamDefinition kCenterY{
    ParamKind::Int, "CenterY", "回転中心Y(px)", -10000, 10000, 0, 6};
} // namespace

void CEffectRotate::GetMembers(SParamMembers& out) {
    out.Add(kRotateX, rotateX);
    out.Add(kRotateY, rotateY);
    out.Add(kRotateZ, rotateZ);
    out.Add(kViewPoint, viewPoint);
    out.Add(kCenterX, centerX);
    out.Add(kCenterY, centerY);
}
