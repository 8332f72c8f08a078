#pragma once
// Copies one file into a folder, replacing a read-only file there and leaving the copy writable.
#include <string>

namespace installer {
// Source = sourceFolder + "/" + fileName, destination = destinationFolder + "/" + fileName.
// A failed copy shows its message; a copy whose attributes cannot be fixed afterwards fails
// without one.
bool CopyFileToFolder(const std::string& sourceFolder, const std::string& destinationFolder,
                      const std::string& fileName);
} // namespace installer
