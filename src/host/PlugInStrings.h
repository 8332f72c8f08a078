#pragma once
// Module-wide description strings: UTF-16, living as long as the library.
namespace host {
const char16_t* FixedPlugInName();
// Resource strings, loaded on first request; an empty load is tried again next time.
const char16_t* ResourceString(unsigned id);
} // namespace host
