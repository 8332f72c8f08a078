#pragma once
// The whole-image steps at the borders of a layer chain, as the render engine calls them: the
// field's YUYV and A8 blocks into the org buffer, the final buffer back into the field's blocks.
#include "gpu/ImageBlock.h"
#include "pixel/FieldView.h"

class CRenderResources;

// Device YUYV and A8 of the field -> org buffer (logs "StartConvert @YUVA:StartConvFrom NG").
bool StartConvFrom(CRenderResources& resources, const FrameGeometry& geometry, int fieldMode,
                   bool cpu);
// Final YUVA buffer -> device YUYV and A8 of the field, with the Safe Color cut.
bool StartConvTo(CRenderResources& resources, const SImageBlock& final,
                 const FrameGeometry& geometry, int fieldMode, int safeColor, bool cpu);
