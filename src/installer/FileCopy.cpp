#include "installer/FileCopy.h"

#include "installer/InstallerMessage.h"

#include <filesystem>
#include <system_error>

namespace installer {
namespace fs = std::filesystem;

namespace {
constexpr fs::perms kAnyWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

bool IsReadOnly(const fs::file_status& status) {
    return (status.permissions() & kAnyWrite) == fs::perms::none;
}
} // namespace

bool CopyFileToFolder(const std::string& sourceFolder, const std::string& destinationFolder,
                      const std::string& fileName) {
    const std::string source = sourceFolder + "/" + fileName;
    const std::string destination = destinationFolder + "/" + fileName;

    std::error_code ec;
    // An earlier installation may have left a read-only file; the copy would not replace it.
    if (const auto status = fs::status(destination, ec);
        !ec && fs::is_regular_file(status) && IsReadOnly(status))
        fs::permissions(destination, fs::perms::owner_write, fs::perm_options::add, ec);

    ec.clear();
    if (!fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec) || ec) {
        ShowInstallerMessage(CopyFailedText(ec.value(), source, destination), kErrorCaption);
        return false;
    }

    // The copy takes the source's permissions; make it writable so later updates succeed.
    if (const auto copied = fs::status(destination, ec); ec || !fs::exists(copied))
        return false;
    fs::permissions(destination, fs::perms::owner_write, fs::perm_options::add, ec);
    return !ec;
}
} // namespace installer
