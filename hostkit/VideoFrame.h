#pragma once
// An editor frame that owns its memory: a packed YUYV 4:2:2 plane and an A13 alpha plane
// (16-bit, 0..4096), each with its own row stride in bytes. The alpha plane may be absent.
#include "abi/IHvxVideoFrame.h"
#include "hostkit/HostObject.h"
#include "platform/ComPtr.h"

#include <cstdint>
#include <vector>

namespace hostkit {
struct VideoFrameLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool withAlpha = true;
    // Row strides in bytes; 0 picks the smallest (4 bytes per pixel pair, 2 bytes per pixel).
    // A YUYV stride must be a multiple of 4, an alpha stride a multiple of 2.
    std::int32_t yuyvStride = 0;
    std::int32_t alphaStride = 0;
};

class VideoFrame final : public HostObject<IHvxVideoFrame, hvx::IID_IHvxVideoFrame> {
public:
    // Null for a negative size, strides too small or misaligned, or no memory. The planes
    // start as transparent black (Y 16, U and V 128, alpha 0), padding included.
    static ComPtr<VideoFrame> Create(const VideoFrameLayout& layout);
    static ComPtr<VideoFrame> Create(std::int32_t width, std::int32_t height,
                                     bool withAlpha = true);

    // IHvxVideoFrame
    std::int32_t GetYuyvStride() override;
    std::int32_t GetAlphaStride() override;
    std::int32_t GetHeight() override;
    std::int32_t GetWidth() override;
    std::uint8_t* GetYuyvPlane() override;
    std::uint16_t* GetAlphaPlane() override;

    // Host side.
    std::uint8_t* YuyvRow(std::int32_t y) { return yuyv_.data() + std::size_t(y) * yuyvStride_; }
    std::uint16_t* AlphaRow(std::int32_t y);
    bool HasAlpha() const { return hasAlpha_; }
    // Fills every pixel with one colour and alpha.
    void Fill(std::uint8_t y, std::uint8_t u, std::uint8_t v, std::uint16_t a13);

private:
    VideoFrame() = default;

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t yuyvStride_ = 0;
    std::int32_t alphaStride_ = 0;
    bool hasAlpha_ = false;
    std::vector<std::uint8_t> yuyv_;
    std::vector<std::uint16_t> alpha_;
};
} // namespace hostkit
