#pragma once
#include "hostkit/RgbaImage.h"

#include <cstdint>
#include <vector>

namespace thumbnails {
// The picture every thumbnail animates: a bold white letter over a warm bar on a transparent
// square, drawn large enough to read at 48 x 48 (straight alpha).
hostkit::RgbaImage DrawSamplePicture(std::int32_t size);
// The thumbnail: the rendered square over a dark backdrop, scaled down to side x side, opaque.
hostkit::RgbaImage ComposeThumbnail(const hostkit::RgbaImage& rendered, std::int32_t side);
// The thumbnails side by side in rows of five, each scaled up by factor.
hostkit::RgbaImage ReviewSheet(const std::vector<hostkit::RgbaImage>& thumbnails, int factor);
} // namespace thumbnails
