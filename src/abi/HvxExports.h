#pragma once
// The plug-in module's two exports, looked up by name.
struct IHvxHostServices;

extern "C" {
using HvxStartupFn = int (*)(IHvxHostServices* host);
using HvxShutdownFn = int (*)();
}

inline constexpr const char* kHvxStartupSymbol = "Startup";
inline constexpr const char* kHvxShutdownSymbol = "Shutdown";
