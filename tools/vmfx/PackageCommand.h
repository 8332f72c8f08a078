#pragma once
#include <cstdint>
#include <string>

namespace vmfx {
// A readable dump of a package: layers, effects, parameters with labels, values and keys.
int RunPackageShow(const std::string& path);
// Writes a built-in preset's package.
int RunPackageSave(const std::string& preset, const std::string& path, bool force);
// Validates a package and says in a sentence why a damaged one fails; verbose adds the
// log lines of the failed read.
int RunPackageCheck(const std::string& path, bool verbose);
} // namespace vmfx
