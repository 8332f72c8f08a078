#pragma once
// The editor's project information: the video format (frame rate) and drop-frame time code.
#include "abi/IHvxProjectInfo.h"
#include "hostkit/HostObject.h"
#include "platform/ComPtr.h"

#include <cstdint>
#include <mutex>

namespace hostkit {
class ProjectInfo final : public HostObject<IHvxProjectInfo, hvx::IID_IHvxProjectInfo> {
public:
    // 30/1, no drop frame.
    static ComPtr<ProjectInfo> Create();

    // IHvxProjectInfo: two new objects, both the caller's to release.
    HRESULT GetVideoFormat(IHvxVideoFormat** format, IUnknown** second) override;
    std::int32_t IsDropFrame() override;

    // Host side.
    void SetFrameRate(std::int32_t numerator, std::int32_t denominator);
    void SetDropFrame(bool dropFrame);
    void SetVideoFormatResult(HRESULT result);

    int VideoFormatCalls() const;
    int DropFrameCalls() const;

private:
    ProjectInfo() = default;

    mutable std::mutex mutex_;
    std::int32_t rate_[2] = {30, 1};
    bool dropFrame_ = false;
    HRESULT formatResult_ = S_OK;
    int videoFormatCalls_ = 0;
    int dropFrameCalls_ = 0;
};
} // namespace hostkit
