// Installs the plug-in and its CUDA runtime into the folders of each installed editor version.
#include "installer/CommandLine.h"
#include "installer/HostVersions.h"
#include "installer/InstallerMessage.h"
#include "installer/VersionInstall.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace installer;

    InstallRequest request;
    if (!ParseCommandLine(argc, argv, request)) {
        std::fputs(kUsageText, stdout);
        std::fflush(stdout);
        return 1;
    }

    bool succeeded;
    if (request.allVersions) {
        // Version "6" is left out unless asked for; any one success is enough.
        succeeded = false;
        for (std::size_t index = kVersion6Index + 1; index < kHostVersionCount; ++index) {
            if (InstallVersion(kHostVersions[index]))
                succeeded = true;
        }
    } else {
        // Every requested version must succeed; a failure does not stop the others.
        succeeded = true;
        for (std::size_t index = 0; index < kHostVersionCount; ++index) {
            if (request.requested[index] && !InstallVersion(kHostVersions[index]))
                succeeded = false;
        }
    }

    if (!succeeded) {
        ShowInstallerMessage(kInstallFailedText, kInstallFailedCaption);
        return 1;
    }
    return 0;
}
