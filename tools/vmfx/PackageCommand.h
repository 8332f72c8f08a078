#pragma once
#include <cstdint>
#include <string>

namespace vmfx {
// A readable dump of a package: layers, effects, parameters with labels, values and keys.
// json prints the record as a JSON animation instead.
int RunPackageShow(const std::string& path, bool json);
// Writes a built-in preset's package.
int RunPackageSave(const std::string& preset, const std::string& path, bool force);
// Writes a package (or JSON animation) as a JSON animation.
int RunPackageExport(const std::string& packagePath, const std::string& jsonPath, bool force);
// Writes a JSON animation as a package; nothing is written when the document has an error.
int RunPackageImport(const std::string& jsonPath, const std::string& packagePath, bool force);
// Validates a package and says in a sentence why a damaged one fails; verbose adds the
// log lines of the failed read.
int RunPackageCheck(const std::string& path, bool verbose);
} // namespace vmfx
