#pragma once
#include <cstdint>
#include <string>

namespace vmfx {
// A readable dump of a package: layers, effects, parameters with labels, values and keys.
int RunPackageShow(const std::string& path);
// Writes a built-in preset's package.
int RunPackageSave(std::int32_t presetId, const std::string& path, bool force);
// Validates a package; prints the log lines of a failed read.
int RunPackageCheck(const std::string& path);
} // namespace vmfx
