#pragma once
// The clip to render: a PNG sequence with alpha, named by a printf-style pattern ("%04d") or
// by a folder (its .png files in name order), or the built-in sample title.
#include "hostkit/RgbaImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vmfx {
class InputSequence {
public:
    // Empty spec: the sample title at the given size.
    bool Open(const std::string& spec, std::int32_t width, std::int32_t height, std::string& error);
    // The picture for a frame of the render (the sequence's frames are used in order; past
    // its end the last one holds). False with error for a missing, unreadable, wrongly sized
    // or alpha-less PNG.
    bool Frame(std::int32_t index, hostkit::RgbaImage& out, std::string& error);
    // True when every frame is the same picture (the sample title or one PNG file).
    bool IsStill() const { return files_.size() <= 1; }
    std::string Describe() const;

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::string spec_;
    std::vector<std::string> files_;
    hostkit::RgbaImage still_;
};

// True when the PNG file carries alpha (an alpha channel or a transparency chunk).
bool PngHasAlpha(const std::string& path);
} // namespace vmfx
