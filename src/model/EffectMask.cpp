/*
 * Registers the mask's seven parameters. Integers pack first, so the packed order is positionX,
 * positionY, inverse, edgeBlur, then sizeX, sizeY, rotate. Reordering the Add calls changes that
 * layout.
 */
#include "model/EffectMask.h"

namespace {
constexpr SParamDefinition kPositionX{
    ParamKind::Int, "Position X(px)", "位置X(px)", -10000, 10000, 0, 1};
constexpr SParamDefinition kPositionY{
    ParamKind::Int, "Position Y(px)", "位置Y(px)", -10000, 10000, 0, 2};
constexpr SParamDefinition kSizeX{ParamKind::Float, "Size X(%)", "サイズX(%)", 0, 200, 50, 3};
constexpr SParamDefinition kSizeY{ParamKind::Float, "Size Y(%)", "サイズY(%)", 0, 200, 50, 4};
constexpr SParamDefinition kRotate{ParamKind::Float, "Rotate(deg)", "回転(°)", -36000, 36000, 0, 5};
// A Bool definition over an SIntParam that holds 0 or 1.
constexpr SParamDefinition kInverse{ParamKind::Bool, "Inverse", "反転", 0, 1, 0, 7};
constexpr SParamDefinition kEdgeBlur{
    ParamKind::Int, "Edge Blur", "エッジぼかし(px)", 0, 200, 30, 6};
} // namespace

void CEffectMask::GetMembers(SParamMembers& out) {
    out.Add(kPositionX, positionX);
    out.Add(kPositionY, positionY);
    out.Add(kSizeX, sizeX);
    out.Add(kSizeY, sizeY);
    out.Add(kRotate, rotate);
    out.Add(kInverse, inverse);
    out.Add(kEdgeBlur, edgeBlur);
}
