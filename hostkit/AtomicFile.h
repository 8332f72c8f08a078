#pragma once
// Files written whole or not at all: the content goes to a temporary file in the target's
// folder, which is renamed over the target only once complete. A full disk or a crash leaves
// the previous file (or none), never a truncated one.
#include <functional>
#include <string>

namespace hostkit {
// write(temporaryPath, error) fills the temporary file; on success it replaces path. The
// temporary file is removed on any failure. A new file gets the usual permissions (0666 less
// the umask).
bool WriteAtomically(const std::string& path,
                     const std::function<bool(const std::string&, std::string&)>& write,
                     std::string& error);
// Writes bytes as the whole content of path.
bool WriteBytesAtomically(const std::string& path, const void* data, std::size_t size,
                          std::string& error);
// True for the names WriteAtomically uses for its temporary files.
bool IsAtomicTemporaryName(const std::string& fileName);
} // namespace hostkit
