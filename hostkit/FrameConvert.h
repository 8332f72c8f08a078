#pragma once
// Whole 8-bit RGBA pictures to and from editor frames (YUYV 4:2:2 plus A13 alpha). The frames
// hold colour premultiplied around video black and neutral chroma; the picture's colour is
// straight or premultiplied as its AlphaMode says. FrameRows.h gives the arithmetic.
#include "abi/IHvxVideoFrame.h"
#include "hostkit/FrameRows.h"
#include "hostkit/RgbaImage.h"
#include "hostkit/VideoFrame.h"
#include "platform/ComPtr.h"

#include <cstdint>

namespace hostkit {
// Writes image into frame, whose size must be the image's. A frame without alpha plane gets
// the premultiplied colour only (the picture over black). False on a size mismatch, a missing YUYV
// plane or strides too small.
bool RgbaToFrame(const RgbaImage& image, AlphaMode mode, IHvxVideoFrame* frame);
// A new frame of the image's size holding the image; null when it cannot be made.
ComPtr<VideoFrame> FrameFromRgba(const RgbaImage& image, AlphaMode mode);
// Reads frame into out (resized); a frame without alpha plane reads as opaque.
bool FrameToRgba(IHvxVideoFrame* frame, AlphaMode mode, RgbaImage& out);
} // namespace hostkit
