#pragma once
// Conversions between 8-bit RGBA pictures and editor frames (YUYV 4:2:2 plus A13 alpha), with
// the BT.709 studio-range matrices. The editor's frames hold straight (not premultiplied)
// colour; the two chroma values of a pixel pair are the average of the pair's own.
#include "abi/IHvxVideoFrame.h"
#include "hostkit/RgbaImage.h"
#include "hostkit/VideoFrame.h"
#include "platform/ComPtr.h"

#include <cstdint>

namespace hostkit {
// 8-bit alpha to A13 (0..4096) rounded to nearest: 0 -> 0, 128 -> 2056, 255 -> 4096.
constexpr std::uint16_t AlphaToA13(std::uint8_t a) {
    return static_cast<std::uint16_t>((a * 4096 + 127) / 255);
}
// A13 to 8-bit alpha rounded to nearest; values outside 0..4096 are clamped first.
constexpr std::uint8_t A13ToAlpha(std::int32_t a13) {
    const std::int32_t v = a13 < 0 ? 0 : (a13 > 4096 ? 4096 : a13);
    return static_cast<std::uint8_t>((v * 255 + 2048) / 4096);
}

// Writes image into frame, whose size must be the image's. A frame without alpha plane gets
// the colour only. False on a size mismatch, a missing YUYV plane or strides too small.
bool RgbaToFrame(const RgbaImage& image, AlphaMode mode, IHvxVideoFrame* frame);
// A new frame of the image's size holding the image; null when it cannot be made.
ComPtr<VideoFrame> FrameFromRgba(const RgbaImage& image, AlphaMode mode);
// Reads frame into out (resized); a frame without alpha plane reads as opaque.
bool FrameToRgba(IHvxVideoFrame* frame, AlphaMode mode, RgbaImage& out);
} // namespace hostkit
