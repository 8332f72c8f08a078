/*
 * Registers the trail's eleven parameters. Integers pack first, so specifyRgb, r, g and b precede
 * the seven floats from opacity to sizeY, each group in the order of the Add calls below.
 */
#include "model/EffectTrail.h"

namespace {
// A Bool definition over an SIntParam that holds 0 or 1, with a default of 1.
constexpr SParamDefinition kSpecifyRgb{ParamKind::Bool, "Specify RGB", "RGBを指定する", 0, 1, 1, 8};
constexpr SParamDefinition kR{ParamKind::Int, "R", "R", 0, 255, 255, 9};
constexpr SParamDefinition kG{ParamKind::Int, "G", "G", 0, 255, 255, 10};
constexpr SParamDefinition kB{ParamKind::Int, "B", "B", 0, 255, 255, 11};
constexpr SParamDefinition kOpacity{ParamKind::Float, "Opacity (%)", "不透明度 (%)", 0, 100, 50, 5};
constexpr SParamDefinition kLengthX{
    ParamKind::Float, "Length X (px)", "長さ X (px)", -10000, 10000, 80, 1};
constexpr SParamDefinition kLengthY{
    ParamKind::Float, "Length Y (px)", "長さ Y (px)", -10000, 10000, 80, 2};
constexpr SParamDefinition kSpeed{ParamKind::Float, "Speed", "速度", 0, 100, 4, 3};
constexpr SParamDefinition kDensity{ParamKind::Float, "Density", "密度", 0, 100, 40, 4};
// Both size definitions have a lower bound of 0.1 instead of 0.
constexpr SParamDefinition kSizeX{
    ParamKind::Float, "Size X (px)", "サイズ X (px)", 0.1f, 100, 1, 6};
constexpr SParamDefinition kSizeY{
    ParamKind::Float, "Size Y (px)", "サイズ Y (px)", 0.1f, 100, 2, 7};
} // namespace

void CEffectTrail::GetMembers(SParamMembers& out) {
    out.Add(kSpecifyRgb, specifyRgb);
    out.Add(kR, r);
    out.Add(kG, g);
    out.Add(kB, b);
    out.Add(kOpacity, opacity);
    out.Add(kLengthX, lengthX);
    out.Add(kLengthY, lengthY);
    out.Add(kSpeed, speed);
    out.Add(kDensity, density);
    out.Add(kSizeX, sizeX);
    out.Add(kSizeY, sizeY);
}
