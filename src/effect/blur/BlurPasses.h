#pragma once
// The passes of the box blur on field views: one vertical or horizontal running-sum pass from a
// source view into a destination view of the same size. On the GPU the source is bound to the
// pass's texture for the launch; on the CPU the pass runs as a parallel loop over its lines.
// Each returns false after logging its bind or unbind failure with the caller's texts.
#include "gpu/DeviceApi.h"

#include <cstdint>

struct SBlurPassMessages {
    const char* bind;
    const char* unbind;
};

// YUVA views (byte strides).
bool RunBlurPassYuva(bool vertical, std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                     int srcStride, int width, int height, int radius, gpu::StreamHandle stream,
                     bool cpu, const SBlurPassMessages& messages);
// Float planes (byte strides).
bool RunBlurPassFloat1(bool vertical, float* dst, int dstStride, const float* src, int srcStride,
                       int width, int height, int radius, gpu::StreamHandle stream, bool cpu,
                       const SBlurPassMessages& messages);
