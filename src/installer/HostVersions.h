#pragma once
// The editor versions the installer knows, in index order.
#include "platform/Registry.h"

#include <array>
#include <cstddef>

namespace installer {
struct HostVersion {
    const char* commandLineValue;
    const char* registryKey; // under the machine's root, in the view below
    platform::RegistryView view;
    const char* sourceSubFolder; // relative to the installer's own folder
};

constexpr std::size_t kHostVersionCount = 5;
extern const std::array<HostVersion, kHostVersionCount> kHostVersions;

// Index of version "6": it is installed only when asked for by name.
constexpr std::size_t kVersion6Index = 0;

// The two files each version receives.
extern const char* const kPlugInFileName;
extern const char* const kRuntimeFileName;
} // namespace installer
