#pragma once
// Renders a record's frame through the plug-in's CPU render path, in process, the way a render
// job of the editor does (render information, synchronisation object, one render call).
#include "hostkit/RgbaImage.h"
#include "model/VideoFilterParameter.h"

#include <cstdint>
#include <string>

namespace thumbnails {
// Renders frame of record over source (straight alpha) at the source's size; pixel parameters
// are divided by divisor, so a small frame shows what a large one would. False with error set
// when the render fails.
bool RenderFrame(const CVideoFilterParameter& record, const hostkit::RgbaImage& source,
                 std::int32_t frame, double divisor, hostkit::RgbaImage& out, std::string& error);
} // namespace thumbnails
