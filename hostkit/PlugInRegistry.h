#pragma once
// The editor's list of registered plug-ins: keeps its own reference to every description object.
#include "abi/IHvxPlugInRegistry.h"
#include "hostkit/HostObject.h"
#include "platform/ComPtr.h"

#include <mutex>
#include <vector>

namespace hostkit {
class PlugInRegistry final : public HostObject<IHvxPlugInRegistry, hvx::IID_IHvxPlugInRegistry> {
public:
    static ComPtr<PlugInRegistry> Create();

    // IHvxPlugInRegistry
    HRESULT RegisterPlugIn(IHvxPlugInInfo* info) override;

    // Host side.
    // Scripted refusal: RegisterPlugIn answers result and keeps nothing (S_OK accepts again).
    void SetRegisterResult(HRESULT result);
    std::vector<ComPtr<IHvxPlugInInfo>> Registered() const;
    // The first registered description object, or null.
    ComPtr<IHvxPlugInInfo> First() const;
    int RegisterCalls() const;
    // Releases every kept description object, as the editor does when it unloads plug-ins.
    void Clear();

private:
    PlugInRegistry() = default;

    mutable std::mutex mutex_;
    std::vector<ComPtr<IHvxPlugInInfo>> registered_;
    HRESULT registerResult_ = S_OK;
    int registerCalls_ = 0;
};
} // namespace hostkit
