#pragma once
#include <string>

namespace vmfx {
// Loads the plug-in the way an editor does and prints its description. Returns the exit code.
int RunInfo(const std::string& plugInPath);
} // namespace vmfx
