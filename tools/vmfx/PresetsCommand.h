#pragma once

namespace vmfx {
// Prints the categories and their presets with ids, in the interface language, or as JSON
// (both languages, category and length in frames).
int RunPresets(bool json);
} // namespace vmfx
