#include "PlugInModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace vmfx_frei0r {
namespace {
constexpr const char* kPlugInFileName = "VantorelMotionFX.hvp";

// The plug-in's RUNPATH is $ORIGIN: opening it by its real path lets it find the GPU runtime
// beside the real file when the adapter's folder holds only a link to it.
std::string RealFile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return {};
    const fs::path real = fs::canonical(path, error);
    return error ? path.string() : real.string();
}

// The folder the host opened the adapter from.
fs::path AdapterFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&AdapterFolder), &info) || !info.dli_fname)
        return {};
    std::error_code error;
    const fs::path self = fs::absolute(info.dli_fname, error);
    return error ? fs::path() : self.parent_path();
}

// The plug-in beside the adapter as the host opened it, else beside the adapter's real file
// when the host opened a link to it.
std::string BesideAdapter() {
    const fs::path folder = AdapterFolder();
    if (folder.empty())
        return {};
    if (std::string beside = RealFile(folder / kPlugInFileName); !beside.empty())
        return beside;
    std::error_code error;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&AdapterFolder), &info) || !info.dli_fname)
        return {};
    const fs::path real = fs::canonical(info.dli_fname, error);
    return error || real.parent_path() == folder ? std::string()
                                                 : RealFile(real.parent_path() / kPlugInFileName);
}
} // namespace

std::string PlugInModule::Locate() {
    if (std::string beside = BesideAdapter(); !beside.empty())
        return beside;
    if (const char* named = std::getenv(kHvpPathVariable); named && *named)
        return RealFile(named);
    return {};
}

std::mutex& PlugInModule::InstanceMutex() {
    static std::mutex mutex;
    return mutex;
}

hostkit::PlugInLoader* PlugInModule::Get(std::string& error) {
    static std::mutex mutex;
    static bool tried = false;
    // Never destroyed: render threads of the host may still be inside the plug-in while the
    // process exits.
    static hostkit::PlugInLoader* loaded = nullptr;
    static std::string failure;
    std::lock_guard lock(mutex);
    if (!tried) {
        tried = true;
        const std::string path = Locate();
        if (path.empty()) {
            failure = std::string("cannot find ") + kPlugInFileName + " beside the adapter (" +
                      AdapterFolder().string() + ") nor in $" + kHvpPathVariable;
        } else {
            auto* loader = new hostkit::PlugInLoader();
            if (loader->Load(path))
                loaded = loader;
            else
                failure = loader->Error();
        }
    }
    if (!loaded)
        error = failure;
    return loaded;
}
} // namespace vmfx_frei0r
