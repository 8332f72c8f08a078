/*
 * Drives a filter instance through one render job. Begin opens the job with its RenderInfo and
 * keeps the returned context, Render passes that context for each frame inside a RenderCallScope,
 * and End closes the job.
 */
#include "hostkit/RenderJob.h"

#include "abi/HvxIdentifiers.h"
#include "hostkit/RenderCallScope.h"

namespace hostkit {
RenderJob::RenderJob(IUnknown* instance, ComPtr<RenderInfo> info)
    : info_(info ? std::move(info) : RenderInfo::Create()) {
    // An instance without the video filter interface leaves filter_ empty, and every call then
    // returns E_NOINTERFACE.
    if (instance)
        instance->QueryInterface(hvx::IID_IHvxPlugInVideoFilter, filter_.OutVoid());
}

RenderJob::~RenderJob() {
    if (begun_)
        End();
}

HRESULT RenderJob::Begin(std::int32_t value) {
    if (!filter_)
        return E_NOINTERFACE;
    if (begun_)
        return E_FAIL;
    const HRESULT result = filter_->RenderBegin(info_.Get(), value, &context_);
    begun_ = Succeeded(result);
    return result;
}

HRESULT RenderJob::Render(IHvxVideoFrame* source, IHvxVideoFrame* destination, std::int32_t frame,
                          HvxRequestTag tag, std::int32_t flags) {
    if (!filter_)
        return E_NOINTERFACE;
    RenderCallScope call(info_.Get());
    return filter_->Render(source, destination, 0, 0, frame, tag, flags, context_);
}

HRESULT RenderJob::End() {
    if (!filter_)
        return E_NOINTERFACE;
    if (!begun_)
        return E_FAIL;
    // Cleared before RenderEnd, so even a failed RenderEnd leaves the job closed and the
    // destructor does not end it again.
    begun_ = false;
    const HRESULT result = filter_->RenderEnd(context_);
    context_ = nullptr;
    return result;
}
} // namespace hostkit
