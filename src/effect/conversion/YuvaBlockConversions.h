#pragma once
// The conversions of a render job's blocks on the kernel stream: the field's device YUYV and A8
// into the org buffer, and the final YUVA buffer back into the device YUYV and A8 blocks.
#include "gpu/ImageBlock.h"
#include "pixel/FieldView.h"

bool StartConvFrom(SImageBlock& org, const SImageBlock& yuyv, const SImageBlock& a8,
                   const FrameGeometry& geometry, int fieldMode, bool cpu);
bool StartConvTo(SImageBlock& yuyv, SImageBlock& a8, const SImageBlock& finalYuva,
                 const FrameGeometry& geometry, int fieldMode, int safeColor, bool cpu);
