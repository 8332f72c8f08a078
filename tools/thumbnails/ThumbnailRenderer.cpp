/*
 * Renders one frame of a preset record through the plug-in without an editor. It switches to the
 * CPU path, wraps the straight-alpha source in a host-kit frame, and gives the plug-in a minimal
 * render context. It then makes one MainTh call inside a render-call scope and reads the output
 * frame back as straight RGBA. The context makes the synchronisation object when the plug-in first
 * asks for it and releases it when the context is destroyed.
 */
#include "ThumbnailRenderer.h"

#include "gpu/CudaContext.h"
#include "hostkit/FrameConvert.h"
#include "hostkit/RenderCallScope.h"
#include "hostkit/RenderInfo.h"
#include "hostkit/RenderSync.h"
#include "hostkit/VideoFrame.h"
#include "render/LayerDriver.h"
#include "render/RenderContextCore.h"

namespace thumbnails {
namespace {
// A render job without an editor: its synchronisation object comes straight from the host kit.
class CToolRenderContext final : public CRenderContextCore {
public:
    explicit CToolRenderContext(ComPtr<hostkit::RenderInfo> info) : info_(std::move(info)) {}
    // Render state is freed first, then the synchronisation object is released, while the render
    // information is still held.
    ~CToolRenderContext() override {
        FreeRenderState();
        if (sync_)
            sync_->Setup(kHvxSyncRelease, nullptr, 0);
    }

    HRESULT GetSyncObject(std::int32_t value, IHvxRenderSync** out) override {
        if (!out)
            return E_POINTER;
        // Made on the first request and handed to every later one, each with its own AddRef; value
        // only matters for that first creation.
        if (!sync_) {
            auto created = hostkit::RenderSync::Create();
            const HRESULT hr = created->Setup(kHvxSyncCreate, info_.Get(), value);
            if (Failed(hr))
                return hr;
            sync_ = created;
        }
        *out = sync_.Get();
        (*out)->AddRef();
        return S_OK;
    }
    IHvxRenderInfo* RenderInfo() const override { return info_.Get(); }

private:
    ComPtr<hostkit::RenderInfo> info_;
    ComPtr<hostkit::RenderSync> sync_;
};
} // namespace

bool RenderFrame(const CVideoFilterParameter& record, const hostkit::RgbaImage& source,
                 std::int32_t frame, double divisor, hostkit::RgbaImage& out, std::string& error) {
    // Thumbnails come from the CPU path on every build machine, GPU or not.
    SwitchToCpu();
    auto info = hostkit::RenderInfo::Create(source.width, source.height);
    auto input = hostkit::FrameFromRgba(source, hostkit::AlphaMode::Straight);
    auto output = hostkit::VideoFrame::Create(source.width, source.height);
    // If any of the three could not be made, the render ends with this one message.
    if (!info || !input || !output) {
        error = "cannot make frames";
        return false;
    }
    CToolRenderContext context(info);
    bool rendered = false;
    {
        // The scope covers only the MainTh call and ends before the output is read back.
        hostkit::RenderCallScope call(info.Get());
        rendered = MainTh(output.Get(), input.Get(), &context, frame, HvxRequestTag{frame, 0},
                          record, nullptr, divisor);
    }
    if (!rendered) {
        error = "render failed (see the diagnostic log)";
        return false;
    }
    if (!hostkit::FrameToRgba(output.Get(), hostkit::AlphaMode::Straight, out)) {
        error = "cannot read the rendered frame";
        return false;
    }
    return true;
}
} // namespace thumbnails
