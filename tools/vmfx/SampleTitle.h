#pragma once
#include "hostkit/RgbaImage.h"

#include <cstdint>

namespace vmfx {
// The built-in input: a large white title and a coloured shape on a transparent background,
// drawn offscreen at any size (straight alpha).
hostkit::RgbaImage DrawSampleTitle(std::int32_t width, std::int32_t height);
} // namespace vmfx
