/*
 * Picks TMPDIR when it is absolute, else /tmp, and appends a missing '/'.
 */
#include "platform/TempFolder.h"

#include <cstdlib>

namespace platform {
std::string TempFolderPath() {
    std::string path = "/tmp";
    if (const char* dir = std::getenv("TMPDIR"); dir && dir[0] == '/')
        path = dir;
    // path is never empty here, so back() is valid.
    if (path.back() != '/')
        path += '/';
    return path;
}
} // namespace platform
