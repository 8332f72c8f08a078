#pragma once
// A small file-backed registry with the two views of the editor's machine registry.
//
// Layout: <root>/32/<key path> and <root>/64/<key path>, where <root> is KAVRO_REGISTRY_ROOT
// when set and non-empty, else /etc/kavro/registry. A key path such as
// "SOFTWARE\Tallowfen\KAVRO\8.00\Installation\KAVRO" names one file (its components become
// folders, the last one the file), holding one "name=value" line per value: the name runs to
// the first '=', the value to the line end. Lines starting with '#' and lines without '=' are
// ignored. Values are text of any length and are read whole.
//
// Hosts register their folders with RegistrySetValue; installers read them with RegistryReadKey.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
enum class RegistryView { k32Bit, k64Bit };

struct RegistryValue {
    std::string name;
    std::string value;
};

// The root folder every view lives under.
std::filesystem::path RegistryRoot();

// The file of a key, or an empty path when the key path is refused: components are separated
// by '\' and must be non-empty, not "." or "..", and free of '/' and NUL.
std::filesystem::path RegistryKeyFile(RegistryView view, std::string_view keyPath);

// Opens the key for reading and returns its values in file order. False when the key path is
// refused or the key does not exist.
bool RegistryReadKey(RegistryView view, std::string_view keyPath,
                     std::vector<RegistryValue>& values);

// The value of that name (the last one when the file repeats it), if the key holds it.
std::optional<std::string> RegistryGetValue(RegistryView view, std::string_view keyPath,
                                            std::string_view name);

// Creates the key when needed and sets or replaces the value. Names may not hold '=', and
// neither names nor values may hold line ends or NUL; such values are refused (false).
bool RegistrySetValue(RegistryView view, std::string_view keyPath, std::string_view name,
                      std::string_view value);

// Removes the value; true also when it was not there.
bool RegistryDeleteValue(RegistryView view, std::string_view keyPath, std::string_view name);
} // namespace platform
