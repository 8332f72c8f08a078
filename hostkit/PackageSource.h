#pragma once
// The package a host hands to a new filter instance: a built-in preset, named by its id or by
// its name, or a package file from disk; Safe Color can be switched on in either.
#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {
// Id of the preset whose id ("12") or exact English or Japanese name ("Wave") is text, or -1
// (also for a category id).
std::int32_t PresetIdFromText(const std::string& text);

// The package file when file is not empty (a package, or an animation written as JSON, which is
// converted), else the preset named by preset. label says which ("preset 5 \"...\"" or the
// file's path). False with error for an unknown preset, an unreadable file or a JSON document
// that does not describe a record; a package's bytes are not checked here (a damaged package
// fails at instance creation).
bool LoadPackage(const std::string& preset, const std::string& file,
                 std::vector<std::uint8_t>& bytes, std::string& label, std::string& error);

// Switches Safe Color on in a packed record. False, bytes untouched, when it does not unpack.
bool ApplySafeColor(std::vector<std::uint8_t>& bytes);
} // namespace hostkit
