/*
 * Implements the host services. CreateObject checks the scripted refusals under the mutex, then
 * calls MakeObject without the lock and records the call. MakeObject either adds a reference to
 * one of the five shared objects built in the constructor or makes a fresh render synchronisation
 * object. CreatePackage records each call before checking its scripted result, so failed calls are
 * listed too. The setters replace scripted state under the same mutex, and the call lists come
 * back as copies.
 */
#include "hostkit/HostServices.h"

#include "hostkit/Package.h"

#include <algorithm>

namespace hostkit {
ComPtr<HostServices> HostServices::Create() {
    return ComPtr<HostServices>(new HostServices());
}

HostServices::HostServices()
    : registry_(PlugInRegistry::Create()), paramNotify_(ParamNotify::Create()),
      clipInfo_(ClipInfo::Create()), preview_(PreviewControl::Create()),
      projectInfo_(ProjectInfo::Create()) {
    // Connects the preview to the same notification object that CreateObject hands out for its
    // identifier.
    preview_->SetNotify(paramNotify_.Get());
}

IUnknown* HostServices::MakeObject(REFIID iid) {
    IUnknown* shared = nullptr;
    if (iid == hvx::IID_IHvxPlugInRegistry)
        shared = static_cast<IHvxPlugInRegistry*>(registry_.Get());
    else if (iid == hvx::IID_IHvxParamNotify)
        shared = static_cast<IHvxParamNotify*>(paramNotify_.Get());
    else if (iid == hvx::IID_IHvxClipInfo)
        shared = static_cast<IHvxClipInfo*>(clipInfo_.Get());
    else if (iid == hvx::IID_IHvxPreviewControl)
        shared = static_cast<IHvxPreviewControl*>(preview_.Get());
    else if (iid == hvx::IID_IHvxProjectInfo)
        shared = static_cast<IHvxProjectInfo*>(projectInfo_.Get());
    // The member ComPtr keeps its own reference, so the caller receives a separate reference to
    // release.
    if (shared) {
        shared->AddRef();
        return shared;
    }
    if (iid == hvx::IID_IHvxRenderSync) {
        ComPtr<RenderSync> sync = RenderSync::Create();
        // The handler is copied under the lock and called outside it, so it may call the setters
        // without deadlocking on the non-recursive mutex.
        std::function<void(RenderSync&)> created;
        {
            std::lock_guard lock(mutex_);
            created = syncCreated_;
        }
        if (created)
            created(*sync.Get());
        // Detach passes the ComPtr's reference to the caller instead of releasing it on return.
        return static_cast<IHvxRenderSync*>(sync.Detach());
    }
    return nullptr;
}

HRESULT HostServices::CreateObject(IUnknown* owner, std::uint64_t hostContext, REFIID iid,
                                   void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    HRESULT result = S_OK;
    bool handOut = true;
    {
        std::lock_guard lock(mutex_);
        auto refusal = std::find_if(refusals_.begin(), refusals_.end(),
                                    [&](const Refusal& r) { return r.iid == iid; });
        if (refusal != refusals_.end()) {
            result = refusal->result;
            handOut = refusal->handOutAnyway;
        }
    }
    // Called after the lock is released because MakeObject takes the mutex itself.
    IUnknown* object = handOut ? MakeObject(iid) : nullptr;
    // A refusal scripted with a success code and no object, like an unknown identifier, reports
    // E_NOINTERFACE.
    if (!object && Succeeded(result))
        result = E_NOINTERFACE;
    // Every object is handed out through the interface that was asked for, which for ours is
    // the object's one interface; a refused call may still leave an object behind.
    *out = object;
    std::lock_guard lock(mutex_);
    // Refused calls are recorded as well, each with its final result.
    objectCalls_.push_back({iid, owner, hostContext, result});
    return result;
}

HRESULT HostServices::CreatePackage(IHvxPackage** out, std::int64_t a, std::int64_t b) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::lock_guard lock(mutex_);
    const HRESULT result = createPackageResult_;
    packageCalls_.push_back({a, b, result});
    if (Failed(result))
        return result;
    ComPtr<Package> package = Package::Create();
    package->SetAllocateFails(packagesFailAllocate_);
    *out = package.Detach();
    return S_OK;
}

void HostServices::RefuseObject(REFIID iid, HRESULT result, bool handOutAnyway) {
    std::lock_guard lock(mutex_);
    // Removing any earlier entry first keeps one refusal per identifier, so the latest setting
    // wins.
    std::erase_if(refusals_, [&](const Refusal& r) { return r.iid == iid; });
    refusals_.push_back({iid, result, handOutAnyway});
}

void HostServices::AcceptObject(REFIID iid) {
    std::lock_guard lock(mutex_);
    std::erase_if(refusals_, [&](const Refusal& r) { return r.iid == iid; });
}

void HostServices::SetCreatePackageResult(HRESULT result) {
    std::lock_guard lock(mutex_);
    createPackageResult_ = result;
}

void HostServices::SetPackagesFailAllocate(bool fail) {
    std::lock_guard lock(mutex_);
    packagesFailAllocate_ = fail;
}

void HostServices::SetRenderSyncCreatedHandler(std::function<void(RenderSync&)> handler) {
    std::lock_guard lock(mutex_);
    syncCreated_ = std::move(handler);
}

std::vector<HostServices::ObjectCall> HostServices::ObjectCalls() const {
    std::lock_guard lock(mutex_);
    // A copy taken under the lock, so other threads can keep adding calls while it is read.
    return objectCalls_;
}

std::vector<HostServices::PackageCall> HostServices::PackageCalls() const {
    std::lock_guard lock(mutex_);
    return packageCalls_;
}
} // namespace hostkit
