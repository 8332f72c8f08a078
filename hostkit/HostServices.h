#pragma once
// The editor's host services: makes the editor objects a plug-in asks for by identifier, and
// empty packages. The settings-window objects (parameter notification, clip, preview and
// project information) and the plug-in registry are one per host and shared by every caller;
// each render synchronisation object is new. Failures can be scripted per identifier.
#include "abi/IHvxHostServices.h"
#include "hostkit/ClipInfo.h"
#include "hostkit/HostObject.h"
#include "hostkit/ParamNotify.h"
#include "hostkit/PlugInRegistry.h"
#include "hostkit/PreviewControl.h"
#include "hostkit/ProjectInfo.h"
#include "hostkit/RenderSync.h"
#include "platform/ComPtr.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace hostkit {
class HostServices final : public HostObject<IHvxHostServices, hvx::IID_IHvxHostServices> {
public:
    static ComPtr<HostServices> Create();

    // IHvxHostServices
    HRESULT CreateObject(IUnknown* owner, std::uint64_t hostContext, REFIID iid,
                         void** out) override;
    HRESULT CreatePackage(IHvxPackage** out, std::int64_t a, std::int64_t b) override;

    // Scripted failures.
    // CreateObject for iid answers result; with handOutAnyway it still hands out a new object,
    // which a well-behaved caller releases.
    void RefuseObject(REFIID iid, HRESULT result = E_NOINTERFACE, bool handOutAnyway = false);
    void AcceptObject(REFIID iid);
    // CreatePackage answers result without a package.
    void SetCreatePackageResult(HRESULT result);
    // Packages made from now on answer null to Allocate.
    void SetPackagesFailAllocate(bool fail);
    // Called with every new render synchronisation object before it is handed out.
    void SetRenderSyncCreatedHandler(std::function<void(RenderSync&)> handler);

    // The shared objects.
    PlugInRegistry& Registry() { return *registry_.Get(); }
    ParamNotify& Notify() { return *paramNotify_.Get(); }
    ClipInfo& Clip() { return *clipInfo_.Get(); }
    PreviewControl& Preview() { return *preview_.Get(); }
    ProjectInfo& Project() { return *projectInfo_.Get(); }

    struct ObjectCall {
        GUID iid;
        IUnknown* owner;
        std::uint64_t hostContext;
        HRESULT result;
    };
    struct PackageCall {
        std::int64_t a;
        std::int64_t b;
        HRESULT result;
    };
    std::vector<ObjectCall> ObjectCalls() const;
    std::vector<PackageCall> PackageCalls() const;

private:
    HostServices();

    // A fresh or shared object for iid, counted for the caller; null when unknown.
    IUnknown* MakeObject(REFIID iid);

    struct Refusal {
        GUID iid;
        HRESULT result;
        bool handOutAnyway;
    };

    ComPtr<PlugInRegistry> registry_;
    ComPtr<ParamNotify> paramNotify_;
    ComPtr<ClipInfo> clipInfo_;
    ComPtr<PreviewControl> preview_;
    ComPtr<ProjectInfo> projectInfo_;

    mutable std::mutex mutex_;
    std::vector<Refusal> refusals_;
    HRESULT createPackageResult_ = S_OK;
    bool packagesFailAllocate_ = false;
    std::function<void(RenderSync&)> syncCreated_;
    std::vector<ObjectCall> objectCalls_;
    std::vector<PackageCall> packageCalls_;
};
} // namespace hostkit
