#pragma once
// The render settings a host's user names in words or numbers, turned into what the plug-in's
// calls take: the resolution divisor into render flags, the video type name into its code.
#include <cstdint>
#include <string>

namespace hostkit {
// Divisor 1, 2, 4, 8 or 16 into the render flags (bits 12 to 15); false for any other.
bool DivisorFlags(std::int32_t divisor, std::int32_t& flags);
// "progressive", "interlaced-even" (even-row field first) or "interlaced-odd" into the render
// information's video type; false for any other text.
bool VideoTypeCode(const std::string& name, std::int32_t& code);
} // namespace hostkit
