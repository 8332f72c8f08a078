#pragma once

namespace vmfx {
// Prints the categories and their presets with ids, in the interface language.
int RunPresets();
} // namespace vmfx
