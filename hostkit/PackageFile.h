#pragma once
// Package files on disk: the packed parameter record, as an editor stores it in a project.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {
// Largest package file a host reads; real packages are a few kilobytes.
inline constexpr std::uintmax_t kMaxPackageFileBytes = 64u << 20;

// Reads the whole file; false with error set when it is missing, unreadable or too large.
bool ReadPackageFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
// Writes the bytes; refuses to replace an existing file unless force is set.
bool WritePackageFile(const std::string& path, const std::uint8_t* data, std::size_t size,
                      bool force, std::string& error);
} // namespace hostkit
