/*
 * Builds host-side editor frames. Create checks the layout, settles each row stride and sizes both
 * planes within a 64-bit byte limit. It then paints the YUYV plane transparent black; the alpha
 * plane keeps the zeros that vector growth gives. The interface getters hand the editor those
 * strides and raw plane pointers, while Fill and the row helpers write pixels through the same
 * strides.
 */
#include "hostkit/VideoFrame.h"

#include <algorithm>
#include <limits>
#include <new>

namespace hostkit {
namespace {
// Planes larger than this are refused rather than attempted.
constexpr std::int64_t kMaxPlaneBytes = std::int64_t(1) << 31;
} // namespace

ComPtr<VideoFrame> VideoFrame::Create(const VideoFrameLayout& layout) {
    if (layout.width < 0 || layout.height < 0)
        return {};
    // Odd widths round up to a whole pair: width 5 gives 3 pairs, so a default YUYV stride of 12
    // bytes and a default alpha stride of 10.
    const std::int64_t pairs = (std::int64_t(layout.width) + 1) / 2;
    const std::int64_t yuyvStride = layout.yuyvStride ? layout.yuyvStride : pairs * 4;
    const std::int64_t alphaStride =
        layout.withAlpha
            ? (layout.alphaStride ? layout.alphaStride : std::int64_t(layout.width) * 2)
            : 0;
    // A caller's stride must hold every pair and keep pairs 4-byte aligned; 14 for width 5 is
    // refused because 14 % 4 is 2.
    if (yuyvStride < pairs * 4 || yuyvStride % 4 != 0)
        return {};
    if (layout.withAlpha && (alphaStride < std::int64_t(layout.width) * 2 || alphaStride % 2 != 0))
        return {};
    // The products are taken in 64 bits, so a large height cannot wrap before the limit check.
    if (yuyvStride * layout.height > kMaxPlaneBytes || alphaStride * layout.height > kMaxPlaneBytes)
        return {};

    ComPtr<VideoFrame> frame(new (std::nothrow) VideoFrame());
    if (!frame)
        return {};
    frame->width_ = layout.width;
    frame->height_ = layout.height;
    frame->yuyvStride_ = static_cast<std::int32_t>(yuyvStride);
    frame->alphaStride_ = static_cast<std::int32_t>(alphaStride);
    frame->hasAlpha_ = layout.withAlpha;
    try {
        // The alpha vector counts 16-bit elements, so its byte stride is halved per row.
        frame->yuyv_.resize(std::size_t(yuyvStride * layout.height));
        if (layout.withAlpha)
            frame->alpha_.resize(std::size_t(alphaStride / 2 * layout.height));
    } catch (const std::bad_alloc&) {
        return {};
    }
    // Transparent black everywhere, padding included.
    for (std::size_t i = 0; i + 3 < frame->yuyv_.size(); i += 4) {
        frame->yuyv_[i] = 16;
        frame->yuyv_[i + 1] = 128;
        frame->yuyv_[i + 2] = 16;
        frame->yuyv_[i + 3] = 128;
    }
    return frame;
}

ComPtr<VideoFrame> VideoFrame::Create(std::int32_t width, std::int32_t height, bool withAlpha) {
    VideoFrameLayout layout;
    layout.width = width;
    layout.height = height;
    layout.withAlpha = withAlpha;
    return Create(layout);
}

std::int32_t VideoFrame::GetYuyvStride() {
    return yuyvStride_;
}
std::int32_t VideoFrame::GetAlphaStride() {
    return alphaStride_;
}
std::int32_t VideoFrame::GetHeight() {
    return height_;
}
std::int32_t VideoFrame::GetWidth() {
    return width_;
}
std::uint8_t* VideoFrame::GetYuyvPlane() {
    // A zero width or height leaves the plane empty, and the editor then gets null.
    return yuyv_.empty() ? nullptr : yuyv_.data();
}
std::uint16_t* VideoFrame::GetAlphaPlane() {
    return hasAlpha_ && !alpha_.empty() ? alpha_.data() : nullptr;
}

std::uint16_t* VideoFrame::AlphaRow(std::int32_t y) {
    if (!hasAlpha_)
        return nullptr;
    return alpha_.data() + std::size_t(y) * (alphaStride_ / 2);
}

void VideoFrame::Fill(std::uint8_t y, std::uint8_t u, std::uint8_t v, std::uint16_t a13) {
    const std::int32_t pairs = (width_ + 1) / 2;
    for (std::int32_t row = 0; row < height_; ++row) {
        std::uint8_t* yuyv = YuyvRow(row);
        // For an odd width the last pair's second Y lands in the row padding, which the stride
        // check guarantees is there.
        for (std::int32_t p = 0; p < pairs; ++p) {
            yuyv[p * 4] = y;
            yuyv[p * 4 + 1] = u;
            yuyv[p * 4 + 2] = y;
            yuyv[p * 4 + 3] = v;
        }
        if (std::uint16_t* alpha = AlphaRow(row))
            std::fill(alpha, alpha + width_, a13);
    }
}
} // namespace hostkit
