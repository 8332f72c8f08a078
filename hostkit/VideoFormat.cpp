/*
 * Holds the frame rate handed out by ProjectInfo::GetVideoFormat.
 */
#include "hostkit/VideoFormat.h"

namespace hostkit {
ComPtr<VideoFormat> VideoFormat::Create(std::int32_t rateNumerator, std::int32_t rateDenominator) {
    ComPtr<VideoFormat> format(new VideoFormat());
    format->rate_[0] = rateNumerator;
    format->rate_[1] = rateDenominator;
    return format;
}

const std::int32_t* VideoFormat::GetFrameRate(std::int32_t* buffer) {
    // With no buffer, the caller gets a pointer to this object's own pair, which is valid only
    // while the object lives.
    if (!buffer)
        return rate_;
    buffer[0] = rate_[0];
    buffer[1] = rate_[1];
    return buffer;
}
} // namespace hostkit
