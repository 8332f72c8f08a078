#pragma once
// Loads a plug-in module the way the editor does: opens the .hvp, finds Startup and Shutdown,
// calls Startup with our host services, keeps the description object it registered, and makes
// filter instances from it.
//
// Release every instance (and every object the plug-in made) before unloading: the module's
// code goes away with it. Unload keeps the module mapped when plug-in objects still hold the
// host, and says so in Error().
#include "abi/HvxExports.h"
#include "abi/IHvxPackage.h"
#include "abi/IHvxPlugInInfo.h"
#include "abi/IHvxPlugInRenderer.h"
#include "hostkit/HostServices.h"
#include "platform/ComPtr.h"
#include "platform/DynamicLibrary.h"

#include <cstdint>
#include <string>

namespace hostkit {
class PlugInLoader {
public:
    // With a fresh HostServices, or with one prepared by the caller (scripted failures).
    PlugInLoader();
    explicit PlugInLoader(ComPtr<HostServices> host);
    ~PlugInLoader();
    PlugInLoader(const PlugInLoader&) = delete;
    PlugInLoader& operator=(const PlugInLoader&) = delete;

    // Open, then Start. False with Error() set when either fails.
    bool Load(const std::string& path);
    // Opens the module and finds both exports, without calling Startup.
    bool Open(const std::string& path);
    // Calls Startup with our host and takes the registered description object.
    bool Start();
    // Calls Shutdown, releases the registry's description objects and closes the module
    // (unless plug-in objects still live). True when the module was closed.
    bool Unload();

    const std::string& Error() const { return error_; }
    bool IsOpen() const { return library_.IsOpen(); }
    // Startup's answer, or -1 before Start.
    int StartupResult() const { return startupResult_; }
    // The registered description object, or null. The host's registry keeps it alive; the
    // loader holds no reference of its own, so that clearing the registry destroys it.
    IHvxPlugInInfo* Info() const { return info_; }
    HostServices& Host() { return *host_.Get(); }
    HvxStartupFn StartupFunction() const { return startup_; }
    HvxShutdownFn ShutdownFunction() const { return shutdown_; }

    struct Instance {
        ComPtr<IHvxPlugInRenderer> renderer;
        HRESULT result = E_FAIL;
    };
    // A new filter instance from package, or with the defaults when package is null.
    Instance CreateInstance(IHvxPackage* package = nullptr, std::uint64_t hostContext = 0);

    // $VMFX_BIN_DIR/VantorelMotionFX.hvp when set, else the file beside the running program.
    static std::string DefaultPlugInPath();

private:
    ComPtr<HostServices> host_;
    platform::DynamicLibrary library_;
    HvxStartupFn startup_ = nullptr;
    HvxShutdownFn shutdown_ = nullptr;
    int startupResult_ = -1;
    IHvxPlugInInfo* info_ = nullptr;
    // Host references held before Startup: anything above this at unloading is the plug-in's.
    std::uint32_t hostReferencesBeforeStartup_ = 1;
    std::string error_;
};
} // namespace hostkit
