/*
 * Turns the arguments after the program name into a set of requested editor versions, read as "-v"
 * value pairs; a value matching no known version is skipped, and the first match clears
 * allVersions.
 */
#include "installer/CommandLine.h"

#include <cstring>

namespace installer {
bool ParseCommandLine(int argc, const char* const* argv, InstallRequest& request) {
    request = InstallRequest{};
    for (int i = 1; i < argc; i += 2) {
        if (std::strcmp(argv[i], "-v") != 0)
            return false;
        // A trailing "-v" without its value ends the list.
        if (i + 1 >= argc)
            break;
        for (std::size_t index = 0; index < kHostVersionCount; ++index) {
            if (std::strcmp(argv[i + 1], kHostVersions[index].commandLineValue) == 0) {
                request.requested[index] = true;
                request.allVersions = false;
            }
        }
    }
    return true;
}
} // namespace installer
