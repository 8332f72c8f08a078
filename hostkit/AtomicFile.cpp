/*
 * Replaces a file in one step: WriteAtomically creates a uniquely named hidden file beside the
 * target with mkstemp, gives it the usual permissions, lets a callback fill it by name and renames
 * it over the target, removing it on any failure. WriteBytesAtomically is that path with a
 * callback writing one buffer, and IsAtomicTemporaryName matches the names it produces.
 */
#include "hostkit/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hostkit {
namespace {
constexpr const char* kMarker = ".vmfx-partial-";

// The umask can only be read by setting it, so it is set to 0 and put back; with umask 022 the
// result is 0644.
mode_t DefaultFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
} // namespace

bool IsAtomicTemporaryName(const std::string& fileName) {
    return fileName.starts_with('.') && fileName.find(kMarker) != std::string::npos;
}

bool WriteAtomically(const std::string& path,
                     const std::function<bool(const std::string&, std::string&)>& write,
                     std::string& error) {
    const fs::path target(path);
    // In the target's own folder, so the rename stays within one file system; mkstemp replaces the
    // XXXXXX.
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + kMarker + "XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file with mode 0600; this widens it to what a new file would get.
    fchmod(fd, DefaultFileMode());
    close(fd);
    const std::string temporary = pattern;
    if (!write(temporary, error)) {
        unlink(temporary.c_str());
        return false;
    }
    // rename replaces an existing target in one step.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteBytesAtomically(const std::string& path, const void* data, std::size_t size,
                          std::string& error) {
    return WriteAtomically(
        path,
        [&](const std::string& temporary, std::string& e) {
            std::FILE* file = std::fopen(temporary.c_str(), "wb");
            if (!file) {
                e = "cannot write " + path + ": " + std::strerror(errno);
                return false;
            }
            const bool ok = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0;
            // errno is saved before fclose can change it, so a failed write reports its own cause
            // and a failed close reports the close's.
            const int writeErrno = errno;
            const bool closed = std::fclose(file) == 0;
            if (!ok || !closed) {
                e = "cannot write " + path + ": " + std::strerror(ok ? errno : writeErrno);
                return false;
            }
            return true;
        },
        error);
}
} // namespace hostkit
