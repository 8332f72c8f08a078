#include "installer/VersionInstall.h"

#include "installer/FileCopy.h"
#include "installer/InstallerMessage.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace installer {
namespace {
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}
} // namespace

bool FindHostFolders(const HostVersion& version, HostFolders& folders) {
    folders = HostFolders{};
    std::vector<platform::RegistryValue> values;
    if (!platform::RegistryReadKey(version.view, version.registryKey, values))
        return false;
    for (auto& value : values) {
        if (value.name == "PlugInDir")
            folders.plugInDir = std::move(value.value);
        else if (value.name == "DestDir")
            folders.destDir = std::move(value.value);
    }
    return true;
}

bool FindInstallerFolder(std::string& folder) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.has_parent_path())
        return false;
    folder = self.parent_path().string();
    return true;
}

bool InstallVersion(const HostVersion& version) {
    HostFolders folders;
    if (!FindHostFolders(version, folders))
        return false;
    if (folders.plugInDir.empty())
        return false;
    // Without a destination folder the runtime file would land in the file-system root; the
    // plug-in alone would not load, so the version is not touched at all.
    if (folders.destDir.empty()) {
        ShowInstallerMessage(MissingDestDirText(version.registryKey), kErrorCaption);
        return false;
    }

    std::string installerFolder;
    if (!FindInstallerFolder(installerFolder))
        return false;
    const std::string sourceFolder = installerFolder + "/" + version.sourceSubFolder;

    // The plug-in finds its runtime beside itself; the destination folder keeps a copy for
    // editors that look for it there. All copies land together or none does.
    std::vector<FileToInstall> files = {
        {sourceFolder, folders.plugInDir, kPlugInFileName},
        {sourceFolder, folders.plugInDir, kRuntimeFileName},
    };
    if (!SameFolder(folders.plugInDir, folders.destDir))
        files.push_back({sourceFolder, folders.destDir, kRuntimeFileName});
    return InstallFiles(files);
}
} // namespace installer
