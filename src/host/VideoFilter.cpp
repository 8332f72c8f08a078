#include "host/VideoFilter.h"

#include "host/PlugInStrings.h"
#include "host/abi/HvxIdentifiers.h"
#include "platform/Resources.h"

#include <new>

namespace {
constexpr std::int32_t kInfoWordA = 1;
constexpr std::int32_t kInfoWordB = 0x00010014;
constexpr std::int32_t kInfoWordC = 0x24;
constexpr std::int32_t kRendererWord = 0x0001A002;
} // namespace

CVideoFilter* CVideoFilter::Create() {
    return new (std::nothrow) CVideoFilter();
}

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

CVideoFilter::~CVideoFilter() = default;

HRESULT CVideoFilter::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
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
const char16_t* CVideoFilter::GetDisplayName() {
    return host::ResourceString(platform::kIdsDisplayName);
}
const char16_t* CVideoFilter::GetCategory() {
    return host::ResourceString(platform::kIdsCategory);
}
const char16_t* CVideoFilter::GetDescription() {
    return host::ResourceString(platform::kIdsDescription);
}
const char16_t* CVideoFilter::GetVendor() {
    return host::ResourceString(platform::kIdsVendor);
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

HRESULT CVideoFilter::CreateInstance(IHvxPackage* package, std::uint64_t hostContext,
                                     IHvxPlugInRenderer** out) {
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

    const HRESULT r = package ? instance->Unpack(package) : instance->InitDefaults();

    const HRESULT hr =
        instance->QueryInterface(hvx::IID_IHvxPlugInRenderer, reinterpret_cast<void**>(out));
    instance->Release();
    return Failed(hr) ? hr : r;
}

HRESULT CVideoFilter::SetHost(IHvxHostServices* host) {
    if (!host)
        return E_FAIL;
    host_ = ComPtr<IHvxHostServices>(host);
    return S_OK;
}

HRESULT CVideoFilter::Unpack(IHvxPackage* package) {
    (void)package;
    return S_OK;
}

HRESULT CVideoFilter::InitDefaults() {
    return S_OK;
}

// Settings window hosting arrives with the settings window.
HRESULT CVideoFilter::OpenDialog(HvxWindowHandle, std::int64_t, std::int64_t) {
    return E_FAIL;
}
HRESULT CVideoFilter::ShowDialogWindow(std::int32_t) {
    return E_FAIL;
}
HRESULT CVideoFilter::CloseDialog(std::int32_t) {
    return E_INVALIDARG;
}
HRESULT CVideoFilter::ApplyParameters() {
    return E_INVALIDARG;
}
std::int32_t CVideoFilter::GetRendererWord() {
    return kRendererWord;
}
std::int32_t CVideoFilter::IsDialogHidden() {
    return 1;
}

HRESULT CVideoFilter::CreatePck(IHvxPackage** out, std::int64_t, std::int64_t) {
    if (!out)
        return E_POINTER;
    return E_FAIL;
}

// The render calls arrive with the render engine.
HRESULT CVideoFilter::RenderBegin(IHvxRenderInfo*, std::int32_t, HvxRenderContext* out) {
    if (!out)
        return E_POINTER;
    return E_FAIL;
}
std::int32_t CVideoFilter::GetRenderWord() {
    return 0;
}
HRESULT CVideoFilter::Render(IHvxVideoFrame*, IHvxVideoFrame*, std::int64_t, std::int64_t,
                             std::int32_t, HvxRequestTag, std::int32_t, HvxRenderContext) {
    return E_FAIL;
}
HRESULT CVideoFilter::RenderEnd(HvxRenderContext context) {
    return context ? S_OK : E_POINTER;
}
