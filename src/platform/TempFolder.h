#pragma once
#include <string>

namespace platform {
// The user's temporary folder, always ending in '/': TMPDIR when set and absolute, else /tmp.
std::string TempFolderPath();
} // namespace platform
