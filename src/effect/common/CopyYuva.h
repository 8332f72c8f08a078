#pragma once
// Copies one YUVA view (width x height pixels, byte strides) onto another: a row copy on the CPU,
// a copy queued on the kernel stream on the GPU (ordered with the operations around it).
#include "gpu/DeviceApi.h"

#include <cstdint>

bool CopyYuvaView(std::uint8_t* dst, int dstStride, const std::uint8_t* src, int srcStride,
                  int width, int height, gpu::StreamHandle stream, bool cpu);
