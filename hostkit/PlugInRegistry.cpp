/*
 * Keeps the description objects that plug-ins register, with a scriptable refusal, all behind one
 * mutex.
 */
#include "hostkit/PlugInRegistry.h"

namespace hostkit {
ComPtr<PlugInRegistry> PlugInRegistry::Create() {
    return ComPtr<PlugInRegistry>(new PlugInRegistry());
}

HRESULT PlugInRegistry::RegisterPlugIn(IHvxPlugInInfo* info) {
    std::lock_guard lock(mutex_);
    // Counted before any check, so null and refused calls show in RegisterCalls too.
    ++registerCalls_;
    if (!info)
        return E_POINTER;
    // A failing result set by SetRegisterResult is returned as is, and info is not kept.
    if (Failed(registerResult_))
        return registerResult_;
    registered_.emplace_back(info);
    return S_OK;
}

void PlugInRegistry::SetRegisterResult(HRESULT result) {
    std::lock_guard lock(mutex_);
    registerResult_ = result;
}

std::vector<ComPtr<IHvxPlugInInfo>> PlugInRegistry::Registered() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

ComPtr<IHvxPlugInInfo> PlugInRegistry::First() const {
    std::lock_guard lock(mutex_);
    return registered_.empty() ? ComPtr<IHvxPlugInInfo>() : registered_.front();
}

int PlugInRegistry::RegisterCalls() const {
    std::lock_guard lock(mutex_);
    return registerCalls_;
}

void PlugInRegistry::Clear() {
    std::vector<ComPtr<IHvxPlugInInfo>> released;
    {
        std::lock_guard lock(mutex_);
        // The list is swapped out under the lock, then released when released goes out of scope,
        // after the lock is dropped.
        released.swap(registered_);
    }
    // Released outside the lock: a description object's destructor may call back into us.
}
} // namespace hostkit
