#pragma once
// One render job driven as the editor drives it: RenderBegin with the job's render
// information, Render for each frame (from any number of threads, each call announced to the
// job's synchronisation objects), RenderEnd.
#include "abi/IHvxPlugInVideoFilter.h"
#include "hostkit/RenderInfo.h"
#include "platform/ComPtr.h"

#include <cstdint>

namespace hostkit {
class RenderJob {
public:
    // instance: any interface of a filter instance.
    RenderJob(IUnknown* instance, ComPtr<RenderInfo> info);
    // Ends a job still open.
    ~RenderJob();
    RenderJob(const RenderJob&) = delete;
    RenderJob& operator=(const RenderJob&) = delete;

    // E_NOINTERFACE when the instance is no video filter; E_FAIL when already begun.
    HRESULT Begin(std::int32_t value = 0);
    // Thread-safe between Begin and End. The two host arguments the plug-in does not read are 0.
    HRESULT Render(IHvxVideoFrame* source, IHvxVideoFrame* destination, std::int32_t frame,
                   HvxRequestTag tag, std::int32_t flags = 0);
    HRESULT End();

    HvxRenderContext Context() const { return context_; }
    RenderInfo& Info() { return *info_.Get(); }
    IHvxPlugInVideoFilter* Filter() const { return filter_.Get(); }

private:
    ComPtr<IHvxPlugInVideoFilter> filter_;
    ComPtr<RenderInfo> info_;
    HvxRenderContext context_ = nullptr;
    bool begun_ = false;
};
} // namespace hostkit
