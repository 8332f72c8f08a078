#pragma once
// Pieces every CPU benchmark of the image operations shares: a full-HD YUVA image and the
// per-pass record of a progressive frame.
#include "effect/common/FrameParam.h"
#include "pixel/PixelFormats.h"

#include <cstdint>
#include <vector>

namespace bench {
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct YuvaImage {
    YuvaImage() : bytes(static_cast<std::size_t>(kWidth) * 4 * kHeight) {
        block = SImageBlock{1, bytes.data(), kWidth * 4, kWidth, kHeight};
    }
    std::vector<std::uint8_t> bytes;
    SImageBlock block;
};

inline FrameParam Progressive(int frame) {
    FrameParam fp;
    fp.frame = frame;
    fp.fieldMode = 2;
    fp.videoType = 2;
    fp.interlaced = 0;
    fp.fps = 30;
    return fp;
}
} // namespace bench
