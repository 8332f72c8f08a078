#pragma once
// The border conversions of the pipeline: the editor's YUYV + A8 field into the YUVA working
// image, and the finished YUVA image back into YUYV + A8 (with the optional "Safe Color" cut).
// Planes are given by pointer and byte stride; the field's rows come from the geometry and the
// FieldMode. With cpu the work runs at once as a parallel row loop, otherwise it is queued on
// `stream`. Neither has a failure of its own.
#include "gpu/DeviceApi.h"
#include "pixel/FieldView.h"

#include <cstdint>

bool Image_YuvaCUDA_StartConvert_fromYuyvA8(std::uint8_t* dstYuva, int dstYuvaStride,
                                            const std::uint8_t* srcYuyv, int srcYuyvStride,
                                            const std::uint8_t* srcA8, int srcA8Stride,
                                            const FrameGeometry& geometry, int fieldMode,
                                            gpu::StreamHandle stream, bool cpu);

bool Image_YuvaCUDA_StartConvert_toYuyvA8(std::uint8_t* dstYuyv, int dstYuyvStride,
                                          std::uint8_t* dstA8, int dstA8Stride,
                                          const std::uint8_t* srcYuva, int srcYuvaStride,
                                          const FrameGeometry& geometry, int fieldMode,
                                          gpu::StreamHandle stream, int cutRenderResultToSafeColor,
                                          bool cpu);
