#pragma once
// PNG files to and from 8-bit straight RGBA pictures. Any PNG colour type or depth reads as
// RGBA8 (palettes and grey expanded, 16-bit samples scaled, missing alpha opaque).
#include "hostkit/RgbaImage.h"

#include <string>

namespace hostkit {
// Pictures larger than this per side are refused on reading.
inline constexpr std::int32_t kPngMaxSide = 16384;

// False with a message naming the file when it cannot be read or is not a usable PNG.
bool ReadPng(const std::string& path, RgbaImage& out, std::string& error);
bool WritePng(const std::string& path, const RgbaImage& image, std::string& error);
} // namespace hostkit
