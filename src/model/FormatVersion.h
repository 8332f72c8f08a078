#pragma once
#include <cstdint>

// Layout versions of the packed record. Records in memory are always the current one.
inline constexpr std::uint32_t kFormatVersion100 = 0x00010000;
inline constexpr std::uint32_t kFormatVersion101 = 0x00010001;
inline constexpr std::uint32_t kCurrentFormatVersion = kFormatVersion101;
