#pragma once
// CVideoFilter: the registered description object (isInstance 0) and every filter instance
// (isInstance 1) made by CreateInstance.
#include "abi/IHvxHostServices.h"
#include "abi/IHvxPlugInInfo.h"
#include "abi/IHvxPlugInRenderer.h"
#include "abi/IHvxPlugInVideoFilter.h"
#include "model/VideoFilterParameter.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/ModuleLock.h"
#include "platform/RefCount.h"

#include <QPointer>

#include <cstdint>

namespace ui {
class CVideoFilterDialog;
}

class CVideoFilter : public IHvxPlugInInfo,
                     public IHvxPlugInRenderer,
                     public IHvxPlugInVideoFilter {
public:
    // Reference count 0; hand out through QueryInterface. Null when memory runs out.
    static CVideoFilter* Create();
    // The object behind an interface pointer of ours (asked by identity), or null.
    static CVideoFilter* FromInterface(IUnknown* unknown);

    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // IHvxPlugInInfo
    std::int32_t GetInfoWordA() override;
    const char16_t* GetName() override;
    const char16_t* GetDisplayName() override;
    const char16_t* GetCategory() override;
    const char16_t* GetDescription() override;
    const char16_t* GetVendor() override;
    std::int32_t GetInfoWordB() override;
    HRESULT GetInfoObject(std::uint64_t* out) override;
    std::int32_t GetInfoWordC() override;
    HRESULT CreateInstance(IHvxPackage* package, std::uint64_t hostContext,
                           IHvxPlugInRenderer** out) override;

    // IHvxPlugInRenderer
    HRESULT OpenDialog(HvxWindowHandle parent, std::int64_t a, std::int64_t b) override;
    HRESULT ShowDialogWindow(std::int32_t show) override;
    HRESULT CloseDialog(std::int32_t unused) override;
    HRESULT ApplyParameters() override;
    HRESULT CreatePck(IHvxPackage** out, std::int64_t a, std::int64_t b) override;
    std::int32_t GetRendererWord() override;
    std::int32_t IsDialogHidden() override;

    // IHvxPlugInVideoFilter
    HRESULT RenderBegin(IHvxRenderInfo* info, std::int32_t value, HvxRenderContext* out) override;
    std::int32_t GetRenderWord() override;
    HRESULT Render(IHvxVideoFrame* source, IHvxVideoFrame* destination, std::int64_t a,
                   std::int64_t b, std::int32_t frame, HvxRequestTag tag, std::int32_t flags,
                   HvxRenderContext context) override;
    HRESULT RenderEnd(HvxRenderContext context) override;

    // Class operations called by CreateInstance.
    virtual ~CVideoFilter();
    virtual HRESULT Unpack(IHvxPackage* package);
    virtual HRESULT InitDefaults();

    // A null host gives E_FAIL.
    HRESULT SetHost(IHvxHostServices* host);
    IHvxHostServices* Host() const { return host_.Get(); }
    bool IsInstance() const { return isInstance_ != 0; }
    std::uint64_t HostContext() const { return hostContext_; }

    // The instance's parameter record. The settings window replaces it on the user-interface
    // thread while render threads read it, so both sides hold ParameterLock() around any use
    // of Parameter(); the copy helpers take it themselves.
    platform::CriticalSection& ParameterLock() const { return parameterLock_; }
    CVideoFilterParameter& Parameter() { return parameter_; }
    void CopyParameterTo(CVideoFilterParameter& destination) const;
    void SetParameterFrom(const CVideoFilterParameter& source);

private:
    CVideoFilter() = default;
    // Deletes the open settings window, if any, and forgets it.
    void DestroyDialog();

    std::int32_t isInstance_ = 0;
    ComPtr<IHvxHostServices> host_;
    std::uint64_t hostContext_ = 0;
    mutable platform::CriticalSection parameterLock_;
    CVideoFilterParameter parameter_;
    // The open settings window. Guarded, because a window owned by the editor's window goes
    // away with it.
    QPointer<ui::CVideoFilterDialog> dialog_;
    RefCount refs_;
    platform::ScopedModuleLock moduleLock_;
};
