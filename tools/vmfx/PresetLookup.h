#pragma once
// A preset named on the command line: its id ("12") or its name ("Wave", any case).
#include <cstdint>
#include <string>

namespace vmfx {
// False with a message, and the nearest names, when no preset (categories are not presets)
// answers to text.
bool FindPreset(const std::string& text, std::int32_t& id, std::string& error);
} // namespace vmfx
