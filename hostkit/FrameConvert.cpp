/*
 * Checks a picture's size against a frame's and the frame's strides against its width, then
 * converts the rows in parallel with TBB, each row through FrameRows. Each row writes only its own
 * stretch of memory once the strides are checked, so the order TBB runs them in does not matter.
 * FrameFromRgba makes a frame of the picture's size and fills it this way.
 */
#include "hostkit/FrameConvert.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace hostkit {
namespace {
// Negative sizes fail, and the buffer must hold exactly width·height·4 bytes, e.g. 24 for 3 by 2.
bool SizesMatch(const RgbaImage& image) {
    return image.width >= 0 && image.height >= 0 &&
           image.pixels.size() == std::size_t(image.width) * std::size_t(image.height) * 4;
}
} // namespace

bool RgbaToFrame(const RgbaImage& image, AlphaMode mode, IHvxVideoFrame* frame) {
    if (!frame || !SizesMatch(image))
        return false;
    const std::int32_t width = frame->GetWidth();
    const std::int32_t height = frame->GetHeight();
    if (width != image.width || height != image.height)
        return false;
    std::uint8_t* yuyv = frame->GetYuyvPlane();
    std::uint16_t* alpha = frame->GetAlphaPlane();
    const std::int64_t yuyvStride = frame->GetYuyvStride();
    const std::int64_t alphaStride = frame->GetAlphaStride();
    // A YUYV row stores whole pairs, rounded up: width 5 needs 3 pairs, so at least 12 bytes.
    const std::int32_t pairs = (width + 1) / 2;
    // A null YUYV plane passes only with height 0; the alpha stride is checked only when an alpha
    // plane exists.
    if ((!yuyv && height > 0) || yuyvStride < std::int64_t(pairs) * 4 ||
        (alpha && alphaStride < std::int64_t(width) * 2))
        return false;

    // Strides are in bytes, so the alpha row is found through a byte pointer before going back to
    // 16-bit samples.
    tbb::parallel_for(tbb::blocked_range<std::int32_t>(0, height), [&](const auto& rows) {
        for (std::int32_t y = rows.begin(); y != rows.end(); ++y)
            RgbaRowToFrameRow(image.Row(y), width, mode, yuyv + y * yuyvStride,
                              alpha ? reinterpret_cast<std::uint16_t*>(
                                          reinterpret_cast<std::uint8_t*>(alpha) + y * alphaStride)
                                    : nullptr);
    });
    return true;
}

ComPtr<VideoFrame> FrameFromRgba(const RgbaImage& image, AlphaMode mode) {
    if (!SizesMatch(image))
        return {};
    ComPtr<VideoFrame> frame = VideoFrame::Create(image.width, image.height, true);
    // A frame that cannot be created or filled gives an empty pointer.
    if (!frame || !RgbaToFrame(image, mode, frame.Get()))
        return {};
    return frame;
}

bool FrameToRgba(IHvxVideoFrame* frame, AlphaMode mode, RgbaImage& out) {
    if (!frame)
        return false;
    const std::int32_t width = frame->GetWidth();
    const std::int32_t height = frame->GetHeight();
    const std::uint8_t* yuyv = frame->GetYuyvPlane();
    const std::uint16_t* alpha = frame->GetAlphaPlane();
    const std::int64_t yuyvStride = frame->GetYuyvStride();
    const std::int64_t alphaStride = frame->GetAlphaStride();
    const std::int32_t pairs = (width + 1) / 2;
    // Same plane and stride checks as RgbaToFrame, plus the sign of the frame's own size.
    if (width < 0 || height < 0 || (!yuyv && height > 0) || yuyvStride < std::int64_t(pairs) * 4 ||
        (alpha && alphaStride < std::int64_t(width) * 2))
        return false;
    // Every pixel is written below, so a picture reused frame after frame keeps its memory.
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * std::size_t(height) * 4);

    tbb::parallel_for(tbb::blocked_range<std::int32_t>(0, height), [&](const auto& rows) {
        for (std::int32_t y = rows.begin(); y != rows.end(); ++y)
            FrameRowToRgbaRow(
                yuyv + y * yuyvStride,
                alpha ? reinterpret_cast<const std::uint16_t*>(
                            reinterpret_cast<const std::uint8_t*>(alpha) + y * alphaStride)
                      : nullptr,
                width, mode, out.Row(y));
    });
    return true;
}
} // namespace hostkit
