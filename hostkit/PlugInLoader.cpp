/*
 * Drives a plug-in module's life. Open maps the module and resolves both exports; Start calls
 * Startup and borrows the description object from the host's registry. CreateInstance asks that
 * object for renderers, and Unload reverses it all. Open unloads first and the destructor unloads
 * too, so one loader holds at most one module at a time.
 */
#include "hostkit/PlugInLoader.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace hostkit {
namespace {
constexpr const char* kPlugInFileName = "VantorelMotionFX.hvp";
}

PlugInLoader::PlugInLoader() : PlugInLoader(HostServices::Create()) {}

PlugInLoader::PlugInLoader(ComPtr<HostServices> host)
    : host_(host ? std::move(host) : HostServices::Create()) {}

PlugInLoader::~PlugInLoader() {
    Unload();
}

bool PlugInLoader::Load(const std::string& path) {
    return Open(path) && Start();
}

bool PlugInLoader::Open(const std::string& path) {
    Unload();
    error_.clear();
    if (!library_.Open(path)) {
        error_ = "cannot load " + path + ": " + library_.LastError();
        return false;
    }
    startup_ = library_.Function<HvxStartupFn>(kHvxStartupSymbol);
    shutdown_ = library_.Function<HvxShutdownFn>(kHvxShutdownSymbol);
    if (!startup_ || !shutdown_) {
        error_ = path + " is not a plug-in: " + library_.LastError();
        // Clearing both pointers keeps Start from calling into the module just closed.
        startup_ = nullptr;
        shutdown_ = nullptr;
        library_.Close();
        return false;
    }
    return true;
}

bool PlugInLoader::Start() {
    if (!startup_) {
        error_ = "no plug-in module is open";
        return false;
    }
    hostReferencesBeforeStartup_ = host_->References();
    startupResult_ = startup_(host_.Get());
    if (startupResult_ != 1) {
        error_ = "Startup returned " + std::to_string(startupResult_);
        return false;
    }
    // Only the first registration is used. The temporary ComPtr from First is gone after this
    // line, leaving the registry as the holder.
    info_ = host_->Registry().First().Get();
    if (!info_) {
        error_ = "Startup registered no plug-in";
        return false;
    }
    return true;
}

bool PlugInLoader::Unload() {
    if (!library_.IsOpen())
        return true;
    // Shutdown runs only when Startup was called and answered a non-negative value; startupResult_
    // is -1 before that.
    if (shutdown_ && startupResult_ >= 0)
        shutdown_();
    info_ = nullptr;
    // The registry is cleared before the count is compared, so the description objects drop their
    // hold on the host first.
    host_->Registry().Clear();
    startup_ = nullptr;
    shutdown_ = nullptr;
    startupResult_ = -1;
    // Every plug-in object holds the host; any reference beyond those held before Startup
    // belongs to a live plug-in object, which would call into unmapped code after dlclose.
    if (host_->References() > hostReferencesBeforeStartup_) {
        error_ = "plug-in objects are still alive; the module stays loaded";
        // Never closed: the module must outlive its objects.
        static auto* keptModules = new std::vector<platform::DynamicLibrary>();
        keptModules->push_back(std::move(library_));
        return false;
    }
    library_.Close();
    return true;
}

PlugInLoader::Instance PlugInLoader::CreateInstance(IHvxPackage* package,
                                                    std::uint64_t hostContext) {
    Instance instance;
    if (!info_) {
        // E_PENDING when no description object is held: Start has not succeeded, or the module was
        // unloaded.
        instance.result = E_PENDING;
        return instance;
    }
    instance.result = info_->CreateInstance(package, hostContext, instance.renderer.Out());
    return instance;
}

std::string PlugInLoader::DefaultPlugInPath() {
    if (const char* dir = std::getenv("VMFX_BIN_DIR"); dir && *dir)
        return (std::filesystem::path(dir) / kPlugInFileName).string();
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // /proc/self/exe names the running program on Linux; when it cannot be read, the bare file
    // name is returned.
    if (!error)
        return (self.parent_path() / kPlugInFileName).string();
    return kPlugInFileName;
}
} // namespace hostkit
