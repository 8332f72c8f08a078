#pragma once
// CClipAlphaRenderContext: one render job, from RenderBegin to RenderEnd. It holds the editor's
// objects of the job and, through CRenderContextCore, the prepared layers and buffers.
#include "abi/IHvxHostServices.h"
#include "abi/IHvxPlugInRenderer.h"
#include "abi/IHvxRenderInfo.h"
#include "abi/IHvxRenderSync.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "render/RenderContextCore.h"

#include <cstdint>

class CClipAlphaRenderContext final : public CRenderContextCore {
public:
    CClipAlphaRenderContext(std::uint64_t hostContext, IHvxPlugInRenderer* renderer,
                            IHvxHostServices* host, IHvxRenderInfo* renderInfo);
    ~CClipAlphaRenderContext() override;

    // Made on the first call with the host's CreateObject and set up with mode 3 and value.
    // E_PENDING without a host.
    HRESULT GetSyncObject(std::int32_t value, IHvxRenderSync** out) override;
    IHvxRenderInfo* RenderInfo() const override { return renderInfo_.Get(); }

private:
    platform::CriticalSection lock_;
    std::uint64_t hostContext_ = 0;
    ComPtr<IHvxPlugInRenderer> renderer_;
    ComPtr<IHvxHostServices> host_;
    ComPtr<IHvxRenderInfo> renderInfo_;
    ComPtr<IHvxRenderSync> sync_;
};
