#pragma once
// Installs a set of files as one step. Each file is first copied to a temporary name in its
// destination folder and flushed to disk; only when every copy is complete are they renamed
// over the old names. A host that has the old plug-in loaded keeps its own copy (the old file
// is never rewritten in place), a symbolic link at a destination is replaced rather than
// written through, and on any failure the old files stay as they were.
#include <string>
#include <vector>

namespace installer {
struct FileToInstall {
    std::string sourceFolder;
    std::string destinationFolder;
    std::string fileName;
};

// Source = sourceFolder + "/" + fileName, destination = destinationFolder + "/" + fileName.
// Copies in order and stops at the first failed copy, which shows its message; a failed rename
// shows the same message for its file. The installed files are writable by their owner.
bool InstallFiles(const std::vector<FileToInstall>& files);
} // namespace installer
