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

// Looks the version up and installs the plug-in with its runtime beside it, and the runtime
// into the destination folder too; nothing of the version changes when any copy fails.
bool InstallVersion(const HostVersion& version);
} // namespace installer
