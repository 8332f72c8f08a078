#pragma once
// Compiled-in resource tables keyed by the original resource ids.
#include <cstdint>
#include <string>

namespace platform {
// Resource ids of the plug-in description strings (language-neutral block).
inline constexpr std::uint32_t kIdsDisplayName = 12001;
inline constexpr std::uint32_t kIdsCategory = 12002;
inline constexpr std::uint32_t kIdsDescription = 12004;
inline constexpr std::uint32_t kIdsVendor = 12005;

// UTF-8 text of a string resource; empty when the id is not in the table.
std::string LoadStringResource(std::uint32_t id);
} // namespace platform
