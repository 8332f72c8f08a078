#pragma once
// The installer's command line: zero or more pairs "-v" version.
#include "installer/HostVersions.h"

#include <array>

namespace installer {
struct InstallRequest {
    std::array<bool, kHostVersionCount> requested{};
    bool allVersions = true;
};

inline constexpr const char* kUsageText = "Usage : KavroPluginInstaller.exe [-v 6|6_5|7|8|9]";

// False when the command line is refused (an argument in a pair's first place is not "-v").
bool ParseCommandLine(int argc, const char* const* argv, InstallRequest& request);
} // namespace installer
