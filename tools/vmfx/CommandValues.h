#pragma once
// Strict readers for the values typed on vmfx's command line: a frame size, a frame rate, an
// aspect pair. Each refuses anything but the documented forms, so a typo is an error rather
// than a different render.
#include <cstdint>
#include <string>

namespace vmfx {
// "WIDTHxHEIGHT" with a lower-case x and nothing else ("1280x720"); both at least 1.
bool ParseFrameSize(const std::string& text, std::int32_t& width, std::int32_t& height,
                    std::string& error);
// A frame rate as an exact fraction in lowest terms: "25", "30000/1001", or a decimal.
// The broadcast rates written as decimals ("23.976", "23.98", "29.97", "47.952", "59.94",
// "119.88") mean N·1000/1001; any other decimal is taken as written ("12.5" is 25/2).
bool ParseFrameRate(const std::string& text, std::int32_t& numerator, std::int32_t& denominator,
                    std::string& error);
// A pixel aspect pair "N:D" (or "N/D", or "N" for N:1), both at least 1.
bool ParseAspect(const std::string& text, std::int32_t& numerator, std::int32_t& denominator,
                 std::string& error);
} // namespace vmfx
