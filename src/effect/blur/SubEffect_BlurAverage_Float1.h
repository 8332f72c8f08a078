#pragma once
// The box blur of a single-channel float plane (the glow of Shine).
//
// One vertical pass (src -> work, radiusY) then one horizontal pass (work -> dst, radiusX), each a
// moving average over 2r + 1 samples with the edge samples repeated; the output is stored
// unrounded. All three planes have the size width x height (the whole image); the passes work on
// the field view of fieldMode (0 first field, 1 second field, 2 whole frame). Strides are in
// bytes. A radius below 0 counts as 0; any radius costs O(line length).
//
// cpu: runs at once as parallel loops (ordinary memory). Otherwise the passes are queued on
// `stream` (the kernel stream) with src and work bound to texBlurY_src_float1 and
// texBlurX_src_float1. False after logging a bind or unbind failure.
#include "gpu/DeviceApi.h"

bool CSubEffect_BlurAverage_RenderByCUDA_float1(float* dst, int dstStride, float* work,
                                                int workStride, const float* src, int srcStride,
                                                int width, int height, int fieldMode,
                                                gpu::StreamHandle stream, int radiusX, int radiusY,
                                                bool cpu);
