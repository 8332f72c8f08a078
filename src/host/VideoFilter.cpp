/*
 * Implements the plug-in object the editor talks to. The object registered at startup only
 * describes the filter and makes instances. CreateInstance gives each instance the host, its
 * context, and a parameter record that is either unpacked from a package or set to defaults. An
 * instance then hosts the settings window on the user-interface thread, packs the record on
 * request and runs render jobs: RenderBegin makes a CClipAlphaRenderContext, Render hands each
 * frame to MainTh with the record and its lock, and RenderEnd frees and deletes the context. Entry
 * points that can throw turn exceptions into status codes.
 */
#include "host/VideoFilter.h"

#include "abi/HvxIdentifiers.h"
#include "gpu/CudaContext.h"
#include "host/AbiGuard.h"
#include "host/ClipAlphaRenderContext.h"
#include "host/PlugInStrings.h"
#include "log/Log.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "render/LayerDriver.h"
#include "ui/VideoFilterDialog.h"

#include <QApplication>
#include <QThread>

#include <cstdint>
#include <limits>
#include <new>

namespace {
// Returned unchanged by the matching getters.
constexpr std::int32_t kInfoWordA = 1;
constexpr std::int32_t kInfoWordB = 0x00010014;
constexpr std::int32_t kInfoWordC = 0x24;
constexpr std::int32_t kRendererWord = 0x0001A002;
} // namespace

CVideoFilter* CVideoFilter::Create() {
    return new (std::nothrow) CVideoFilter();
}

// QueryInterface adds a reference that is dropped again at once, so the result is borrowed and
// stays valid only while the caller's own reference lasts. The pointer is cast through
// IHvxPlugInInfo because that is the base QueryInterface stores for the identity; a direct cast
// from void to CVideoFilter could land on the wrong subobject.
CVideoFilter* CVideoFilter::FromInterface(IUnknown* unknown) {
    if (!unknown)
        return nullptr;
    void* identity = nullptr;
    if (Failed(unknown->QueryInterface(hvx::IID_CVideoFilterIdentity, &identity)) || !identity)
        return nullptr;
    auto* info = static_cast<IHvxPlugInInfo*>(identity);
    auto* filter = static_cast<CVideoFilter*>(info);
    filter->Release();
    return filter;
}

CVideoFilter::~CVideoFilter() {
    DestroyDialog();
}

HRESULT CVideoFilter::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The identity, IUnknown and info interfaces all map to the IHvxPlugInInfo base, so they
    // compare equal. The renderer and video-filter interfaces are offered only by instances, so
    // the description object answers E_NOINTERFACE for them.
    if (iid == hvx::IID_IHvxPlugInInfo || iid == hvx::IID_CVideoFilterIdentity ||
        iid == hvx::IID_IUnknown)
        *out = static_cast<IHvxPlugInInfo*>(this);
    else if (isInstance_ && iid == hvx::IID_IHvxPlugInRenderer)
        *out = static_cast<IHvxPlugInRenderer*>(this);
    else if (isInstance_ && iid == hvx::IID_IHvxPlugInVideoFilter)
        *out = static_cast<IHvxPlugInVideoFilter*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

std::uint32_t CVideoFilter::AddRef() {
    return refs_.Increment();
}

std::uint32_t CVideoFilter::Release() {
    const std::uint32_t left = refs_.Decrement();
    // The object is deleted at zero, so no member may be touched after the final Release.
    if (left == 0)
        delete this;
    return left;
}

std::int32_t CVideoFilter::GetInfoWordA() {
    return kInfoWordA;
}
const char16_t* CVideoFilter::GetName() {
    return host::FixedPlugInName();
}
// The string getters return pointers, so an exception is logged and turned into an empty string.
const char16_t* CVideoFilter::GetDisplayName() try {
    return host::ResourceString(platform::kIdsDisplayName);
} catch (...) {
    host::FailureFromException("@VF:GetDName", __LINE__);
    return u"";
}
const char16_t* CVideoFilter::GetCategory() try {
    return host::ResourceString(platform::kIdsCategory);
} catch (...) {
    host::FailureFromException("@VF:GetCat", __LINE__);
    return u"";
}
const char16_t* CVideoFilter::GetDescription() try {
    return host::ResourceString(platform::kIdsDescription);
} catch (...) {
    host::FailureFromException("@VF:GetDesc", __LINE__);
    return u"";
}
const char16_t* CVideoFilter::GetVendor() try {
    return host::ResourceString(platform::kIdsVendor);
} catch (...) {
    host::FailureFromException("@VF:GetVendor", __LINE__);
    return u"";
}
std::int32_t CVideoFilter::GetInfoWordB() {
    return kInfoWordB;
}

HRESULT CVideoFilter::GetInfoObject(std::uint64_t* out) {
    if (!out)
        return E_POINTER;
    *out = 0;
    return S_OK;
}

std::int32_t CVideoFilter::GetInfoWordC() {
    return kInfoWordC;
}

// Called on the description object, which must first get its host from SetHost. The creation
// reference keeps the new instance alive while it unpacks. QueryInterface adds the caller's
// reference, and the following Release leaves that as the only one, or deletes the instance if the
// query failed. A query failure wins; otherwise the unpack or default result is returned, with
// *out set whenever the query succeeded.
HRESULT CVideoFilter::CreateInstance(IHvxPackage* package, std::uint64_t hostContext,
                                     IHvxPlugInRenderer** out) try {
    if (!out)
        return E_POINTER;
    if (!host_)
        return E_PENDING;
    CVideoFilter* instance = Create();
    if (!instance)
        return E_OUTOFMEMORY;
    instance->AddRef(); // creation reference
    instance->isInstance_ = 1;
    instance->SetHost(host_.Get());
    instance->hostContext_ = hostContext;

    // No package means a fresh default record.
    const HRESULT r = package ? instance->Unpack(package) : instance->InitDefaults();

    const HRESULT hr =
        instance->QueryInterface(hvx::IID_IHvxPlugInRenderer, reinterpret_cast<void**>(out));
    instance->Release();
    return Failed(hr) ? hr : r;
} catch (...) {
    return host::FailureFromException("@VF:CreateInst", __LINE__);
}

HRESULT CVideoFilter::SetHost(IHvxHostServices* host) {
    if (!host)
        return E_FAIL;
    host_ = ComPtr<IHvxHostServices>(host);
    return S_OK;
}

void CVideoFilter::CopyParameterTo(CVideoFilterParameter& destination) const {
    platform::CriticalSectionLock hold(parameterLock_);
    parameter_.CopyTo(destination);
}

void CVideoFilter::SetParameterFrom(const CVideoFilterParameter& source) {
    platform::CriticalSectionLock hold(parameterLock_);
    source.CopyTo(parameter_);
}

HRESULT CVideoFilter::Unpack(IHvxPackage* package) try {
    if (!package) {
        LogWrite("!pParameter @VF:Unpack", "E", __LINE__);
        return E_POINTER;
    }
    const void* buffer = package->GetBuffer();
    if (!buffer) {
        LogWrite("GetBuf @VF:Unpack NG", "E", __LINE__);
        return E_OUTOFMEMORY;
    }
    const std::uint32_t size = package->GetSize();
    // The lock is taken only around the parse, after the package's buffer and size are read, so
    // render threads never see a half-read record.
    platform::CriticalSectionLock hold(parameterLock_);
    if (!parameter_.Unpack(static_cast<const std::uint8_t*>(buffer), size)) {
        LogWrite1(static_cast<std::int32_t>(size), "Unpack @VF:Unpack NG", "E", __LINE__);
        return E_FAIL;
    }
    return S_OK;
} catch (...) {
    return host::FailureFromException("@VF:Unpack", __LINE__);
}

HRESULT CVideoFilter::InitDefaults() try {
    platform::CriticalSectionLock hold(parameterLock_);
    parameter_.SetDefaultRecord();
    return S_OK;
} catch (...) {
    return host::FailureFromException("@VF:InitDef", __LINE__);
}

// Settings window hosting. Every call comes on the editor's user-interface thread, which must
// run a QApplication for the window to exist.
HRESULT CVideoFilter::OpenDialog(HvxWindowHandle parent, std::int64_t, std::int64_t) try {
    // An open window is kept, and a second call returns S_FALSE.
    if (dialog_)
        return S_FALSE;
    if (!host_)
        return E_PENDING;
    // Fails unless a QApplication exists and this thread is the one it runs on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return E_FAIL;
    // The window gets raw pointers to this instance's record and lock, so it must not outlive the
    // instance; the destructor's DestroyDialog ensures that.
    auto* dialog = new (std::nothrow)
        ui::CVideoFilterDialog(hostContext_, static_cast<IHvxPlugInRenderer*>(this), host_.Get(),
                               &parameter_, &parameterLock_);
    if (!dialog)
        return E_OUTOFMEMORY;
    DestroyDialog();
    dialog_ = dialog;
    // A parent handle that is not a Qt widget yields no owner, and the window is created
    // top-level.
    QWidget* owner = parent ? QWidget::find(static_cast<WId>(parent)) : nullptr;
    // A window that fails to create is removed again through CloseDialog, whose status is
    // returned.
    if (!dialog->Create(owner))
        return CloseDialog(0);
    return S_OK;
} catch (...) {
    // An exception in the middle of opening discards the partly made window before it is reported.
    DestroyDialog();
    return host::FailureFromException("@VF:OpenDlg", __LINE__);
}

HRESULT CVideoFilter::ShowDialogWindow(std::int32_t show) try {
    if (!dialog_)
        return E_FAIL;
    dialog_->setVisible(show != 0);
    return S_OK;
} catch (...) {
    return host::FailureFromException("@VF:ShowDlg", __LINE__);
}

HRESULT CVideoFilter::CloseDialog(std::int32_t) try {
    if (!dialog_)
        return E_INVALIDARG;
    DestroyDialog();
    return S_OK;
} catch (...) {
    return host::FailureFromException("@VF:CloseDlg", __LINE__);
}

// Lock order: the window's lock, then the instance's record lock (the one Render reads under).
HRESULT CVideoFilter::ApplyParameters() try {
    if (!dialog_)
        return E_INVALIDARG;
    dialog_->ApplyParameters();
    return S_OK;
} catch (...) {
    return host::FailureFromException("@VF:ApplyPrm", __LINE__);
}

std::int32_t CVideoFilter::GetRendererWord() {
    return kRendererWord;
}

std::int32_t CVideoFilter::IsDialogHidden() {
    // The QPointer becomes null when the window is deleted elsewhere, and that also reads as
    // hidden.
    return (!dialog_ || !dialog_->isVisible()) ? 1 : 0;
}

void CVideoFilter::DestroyDialog() {
    if (ui::CVideoFilterDialog* dialog = dialog_.data()) {
        // The pointer is cleared before the window is deleted, so calls made while the window goes
        // away see no window.
        dialog_.clear();
        // Closed by the editor from inside one of the window's own calls: the window's code is
        // still running, so it lets go of this instance now and goes away afterwards.
        if (dialog->IsCallingHost()) {
            dialog->Retire();
            dialog->deleteLater();
        } else {
            delete dialog;
        }
    }
}

HRESULT CVideoFilter::CreatePck(IHvxPackage** out, std::int64_t a, std::int64_t b) try {
    if (!out) {
        LogWrite("!pp @VF:CreatePck", "E", __LINE__);
        return E_POINTER;
    }
    *out = nullptr;
    if (!host_) {
        LogWrite("!m_p @VF:CreatePck", "E", __LINE__);
        return E_PENDING;
    }
    ComPtr<IHvxPackage> package;
    HRESULT hr = host_->CreatePackage(package.Out(), a, b);
    // A success that hands back no package is treated as E_FAIL.
    if (Succeeded(hr) && !package)
        hr = E_FAIL;
    if (Failed(hr)) {
        LogWrite1(hr, "CreateM @VF:CreatePck NG", "E", __LINE__);
        return hr;
    }

    // The lock covers both measuring and packing, so the record cannot change size between the
    // two.
    platform::CriticalSectionLock hold(parameterLock_);
    const std::size_t size = parameter_.GetPackedSize();
    // The package's size is a 32-bit count.
    void* buffer = size <= std::numeric_limits<std::uint32_t>::max()
                       ? package->Allocate(static_cast<std::uint32_t>(size), nullptr)
                       : nullptr;
    // A null buffer comes either from a size beyond 32 bits or from a failed allocation; both give
    // E_OUTOFMEMORY.
    if (!buffer) {
        LogWrite1(static_cast<std::int32_t>(size), "Alc @VF:CreatePck NG", "E", __LINE__);
        return E_OUTOFMEMORY;
    }
    // When packing fails, the local ComPtr releases the package and *out stays null.
    if (!parameter_.Pack(static_cast<std::uint8_t*>(buffer), size)) {
        LogWrite1(static_cast<std::int32_t>(size), "CreatePPrm @VF:CreatePck NG", "E", __LINE__);
        return E_FAIL;
    }
    *out = package.Detach();
    return S_OK;
} catch (...) {
    return host::FailureFromException("@VF:CreatePck", __LINE__);
}

HRESULT CVideoFilter::RenderBegin(IHvxRenderInfo* info, std::int32_t value,
                                  HvxRenderContext* out) try {
    if (!out) {
        LogWrite("!pp @VF:RB", "E", __LINE__);
        return E_POINTER;
    }
    *out = nullptr;
    if (info)
        (void)info->GetVideoType();
    // The GPU state is read before initialisation, so a failed InitCudaCtx is logged only when the
    // GPU was already active. The job is created either way.
    const bool gpuWasActive = IsGpuActive();
    if (!InitCudaCtx() && gpuWasActive)
        LogWrite("InitCudaCtx @VF:RB NG", "E", __LINE__);

    auto* context = new (std::nothrow) CClipAlphaRenderContext(
        hostContext_, static_cast<IHvxPlugInRenderer*>(this), host_.Get(), info);
    if (!context) {
        LogWrite("new RCtx @VF:RB NG", "E", __LINE__);
        return E_OUTOFMEMORY;
    }
    // The synchronisation object exists from the start; a failure shows again at Render.
    ComPtr<IHvxRenderSync> sync;
    (void)context->GetSyncObject(value, sync.Out());
    *out = context;
    // Ownership of the context passes to the editor, which must hand it back to RenderEnd to free
    // it.
    return S_OK;
} catch (...) {
    return host::FailureFromException("@VF:RB", __LINE__);
}

std::int32_t CVideoFilter::GetRenderWord() {
    return 0;
}

HRESULT CVideoFilter::Render(IHvxVideoFrame* source, IHvxVideoFrame* destination, std::int64_t,
                             std::int64_t, std::int32_t frame, HvxRequestTag tag,
                             std::int32_t flags, HvxRenderContext context) try {
    // The divisor comes from the flags before the context is checked.
    const double divisor = DivisorFromRenderFlags(flags);
    // A null context is shown to the user in a system-modal box and answered with S_OK, not with a
    // failure code.
    if (!context) {
        LogWrite("!RndCtx @VF:Rnd", "E", __LINE__);
        platform::ShowMessageBox("Render Context is NULL.", "QRW plug-in",
                                 platform::kMbOk | platform::kMbIconError |
                                     platform::kMbSystemModal);
        return S_OK;
    }
    // The record is compared and copied under the instance's lock, so that the settings window
    // never replaces it during the read.
    if (!MainTh(destination, source, static_cast<CClipAlphaRenderContext*>(context), frame, tag,
                parameter_, &parameterLock_, divisor)) {
        LogWrite3(frame, tag.first, tag.second, "Rnd1Frm @VF:Rnd NG", "E", __LINE__);
        return E_FAIL;
    }
    return S_OK;
} catch (...) {
    return host::FailureFromException("@VF:Rnd", __LINE__);
}

HRESULT CVideoFilter::RenderEnd(HvxRenderContext context) try {
    if (!context) {
        LogWrite("!pCtx @VF:REnd", "E", __LINE__);
        return E_POINTER;
    }
    // The context must be one made by RenderBegin. A failed FreePrepared is only logged: the
    // context is still deleted, which releases its editor objects, and S_OK is returned.
    auto* renderContext = static_cast<CClipAlphaRenderContext*>(context);
    if (!renderContext->FreePrepared())
        LogWrite("Free @VF:REnd NG", "E", __LINE__);
    delete renderContext;
    return S_OK;
} catch (...) {
    return host::FailureFromException("@VF:REnd", __LINE__);
}
