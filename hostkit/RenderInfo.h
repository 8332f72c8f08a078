#pragma once
// The editor's description of one render job: frame size, pixel aspect, frame rate and video
// type, all settable by the host. It also knows the synchronisation objects the plug-in set up
// with it, so that the host can announce the render calls it makes for the job.
#include "abi/IHvxRenderInfo.h"
#include "hostkit/HostObject.h"
#include "platform/ComPtr.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace hostkit {
class RenderSync;

class RenderInfo final : public HostObject<IHvxRenderInfo, hvx::IID_IHvxRenderInfo> {
public:
    // 1920 x 1080, square pixels, 30 frames per second, progressive.
    static ComPtr<RenderInfo> Create();
    static ComPtr<RenderInfo> Create(std::int32_t width, std::int32_t height,
                                     std::int32_t videoType = kHvxProgressive);

    // IHvxRenderInfo
    HRESULT GetFrameSize(HvxSize* out) override;
    HRESULT GetAspect(std::int32_t* numerator, std::int32_t* denominator) override;
    HRESULT GetFrameRate(std::int32_t* numerator, std::int32_t* denominator) override;
    std::int32_t GetVideoType() override;

    // Host side.
    void SetFrameSize(std::int32_t width, std::int32_t height);
    void SetAspect(std::int32_t numerator, std::int32_t denominator);
    void SetFrameRate(std::int32_t numerator, std::int32_t denominator);
    void SetVideoType(std::int32_t videoType);
    std::int32_t VideoTypeCalls() const;

    // Render calls of this job: every thread brackets its Render call with these (see
    // RenderCallScope), so that the job's synchronisation objects know who may still render.
    void BeginRenderCall();
    void EndRenderCall();
    // Synchronisation objects currently set up with this job.
    std::vector<ComPtr<RenderSync>> AttachedSyncs() const;

    // Used by RenderSync::Setup.
    void AttachSync(RenderSync* sync);
    void DetachSync(RenderSync* sync);

private:
    RenderInfo() = default;
    ~RenderInfo() override;

    mutable std::mutex mutex_;
    HvxSize size_{1920, 1080};
    std::int32_t aspect_[2] = {1, 1};
    std::int32_t rate_[2] = {30, 1};
    std::int32_t videoType_ = kHvxProgressive;
    std::int32_t videoTypeCalls_ = 0;
    std::vector<ComPtr<RenderSync>> syncs_;
};
} // namespace hostkit
