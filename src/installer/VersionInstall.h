#pragma once
// Installing the plug-in for one editor version.
#include "installer/HostVersions.h"

#include <string>

namespace installer {
struct HostFolders {
    std::string plugInDir; // registry value "PlugInDir"
    std::string destDir;   // registry value "DestDir"
};

// Reads the version's key in its view; false when the key cannot be opened.
bool FindHostFolders(const HostVersion& version, HostFolders& folders);

// The folder holding the running installer; false when it cannot be determined.
bool FindInstallerFolder(std::string& folder);

// Looks the version up and copies the plug-in and, after it, the runtime file.
bool InstallVersion(const HostVersion& version);
} // namespace installer
