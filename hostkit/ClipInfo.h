#pragma once
// The editor's information about the clip the filter sits on: its frame rate and range.
#include "abi/IHvxClipInfo.h"
#include "hostkit/HostObject.h"
#include "platform/ComPtr.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace hostkit {
class ClipInfo final : public HostObject<IHvxClipInfo, hvx::IID_IHvxClipInfo> {
public:
    // 30/1, frames 0 to 299.
    static ComPtr<ClipInfo> Create();

    // IHvxClipInfo
    HRESULT GetClipRange(std::int32_t zero, std::int32_t* rate, std::int32_t* inFrame,
                         std::int32_t* outFrame, std::int32_t zero2) override;

    // Host side.
    void SetClipRange(std::int32_t rateNumerator, std::int32_t rateDenominator,
                      std::int32_t inFrame, std::int32_t outFrame);
    void SetResult(HRESULT result);

    // Every GetClipRange call with its two plain arguments.
    struct RangeCall {
        std::int32_t zero;
        std::int32_t zero2;
    };
    std::vector<RangeCall> RangeCalls() const;

private:
    ClipInfo() = default;

    mutable std::mutex mutex_;
    std::int32_t rate_[2] = {30, 1};
    std::int32_t in_ = 0;
    std::int32_t out_ = 299;
    HRESULT result_ = S_OK;
    std::vector<RangeCall> rangeCalls_;
};
} // namespace hostkit
