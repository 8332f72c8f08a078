#pragma once
// The project's video format as the editor hands it out: the project frame rate.
#include "abi/IHvxProjectInfo.h"
#include "hostkit/HostObject.h"
#include "platform/ComPtr.h"

#include <cstdint>

namespace hostkit {
class VideoFormat final : public HostObject<IHvxVideoFormat, hvx::IID_IHvxVideoFormat> {
public:
    static ComPtr<VideoFormat> Create(std::int32_t rateNumerator, std::int32_t rateDenominator);

    // IHvxVideoFormat: fills buffer (two values) when given and points at the pair.
    const std::int32_t* GetFrameRate(std::int32_t* buffer) override;

private:
    VideoFormat() = default;

    std::int32_t rate_[2] = {30, 1};
};
} // namespace hostkit
