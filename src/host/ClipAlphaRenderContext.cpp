/*
 * The render context holds references to the editor's objects for one job. It creates its
 * synchronisation object lazily under a lock and releases it with the release mode when the
 * context is destroyed.
 */
#include "host/ClipAlphaRenderContext.h"

#include "abi/HvxIdentifiers.h"

#include <mutex>

CClipAlphaRenderContext::CClipAlphaRenderContext(std::uint64_t hostContext,
                                                 IHvxPlugInRenderer* renderer,
                                                 IHvxHostServices* host, IHvxRenderInfo* renderInfo)
    : hostContext_(hostContext), renderer_(renderer), host_(host), renderInfo_(renderInfo) {}

CClipAlphaRenderContext::~CClipAlphaRenderContext() {
    // Render state is freed before anything else. The sync object is then released under the lock,
    // so no concurrent GetSyncObject is creating one at the same time.
    FreeRenderState();
    {
        std::lock_guard<platform::CriticalSection> hold(lock_);
        if (sync_)
            sync_->Setup(kHvxSyncRelease, nullptr, 0);
    }
    preparedParameter = CVideoFilterParameter();
    sync_.Reset();
    renderInfo_.Reset();
    host_.Reset();
    renderer_.Reset();
}

HRESULT CClipAlphaRenderContext::GetSyncObject(std::int32_t value, IHvxRenderSync** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::lock_guard<platform::CriticalSection> hold(lock_);
    // On any failure sync_ stays empty, so the next call tries again, and the local ComPtr
    // releases a half-made object.
    if (!sync_) {
        if (!host_)
            return E_PENDING;
        ComPtr<IHvxRenderSync> created;
        const HRESULT hr = host_->CreateObject(renderer_.Get(), hostContext_,
                                               hvx::IID_IHvxRenderSync, created.OutVoid());
        if (Failed(hr))
            return hr;
        if (!created)
            return E_FAIL;
        const HRESULT setup = created->Setup(kHvxSyncCreate, renderInfo_.Get(), value);
        if (Failed(setup))
            return setup;
        sync_ = created;
    }
    *out = sync_.Get();
    (*out)->AddRef();
    return S_OK;
}
