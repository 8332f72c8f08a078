/*
 * Reads and writes package files as raw bytes. Reading checks that the file exists and is under a
 * size ceiling, then loads it whole. Writing refuses to replace a file unless forced, then hands
 * the bytes to the atomic writer.
 */
#include "hostkit/PackageFile.h"

#include "hostkit/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace hostkit {
bool ReadPackageFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    std::error_code ec;
    // is_regular_file yields false for a directory as well as for a missing path, so both report
    // no such file.
    if (!fs::is_regular_file(path, ec)) {
        error = path + ": no such file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxPackageFileBytes) {
        error = path + (ec ? ": cannot read the size" : ": too large for a package");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.resize(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
        error = path + ": cannot read the file";
        return false;
    }
    return true;
}

bool WritePackageFile(const std::string& path, const std::uint8_t* data, std::size_t size,
                      bool force, std::string& error) {
    std::error_code ec;
    // A failed existence check makes exists return false, so the write goes ahead and any error
    // comes from the atomic writer.
    if (!force && fs::exists(path, ec)) {
        error = path + ": already exists (use --force to replace it)";
        return false;
    }
    return WriteBytesAtomically(path, data, size, error);
}
} // namespace hostkit
