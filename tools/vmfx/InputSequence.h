#pragma once
// The clip to render: a PNG sequence with alpha, named by a printf-style pattern ("%04d") or
// by a folder (its .png files in name order), one PNG file held for the whole range, or the
// built-in sample title.
#include "hostkit/RgbaImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vmfx {
class InputSequence {
public:
    // Empty spec: the sample title; "-": raw RGBA frames (straight alpha, the render's size) on
    // stdin, as many as come. A pattern's pictures run from startNumber (-1: from 0, or
    // from 1 when there is no picture 0) while files exist.
    bool Open(const std::string& spec, std::int32_t startNumber, std::string& error);
    // The size of the first picture; 0 x 0 for the sample title, which takes any size.
    bool NaturalSize(std::int32_t& width, std::int32_t& height, std::string& error);
    // The size every picture must have (the sample title is drawn at it).
    void SetRenderSize(std::int32_t width, std::int32_t height);
    // The picture for a frame of the render: the index-th picture, the last one past the end.
    // False with error for a missing, unreadable, wrongly sized or alpha-less PNG.
    bool Frame(std::int64_t index, hostkit::RgbaImage& out, std::string& error);
    // Pictures in the sequence; 1 for a still (the sample title or one PNG file), 0 for stdin
    // (not known before it ends).
    std::int64_t Pictures() const {
        return stdin_ ? 0 : files_.empty() ? 1 : std::int64_t(files_.size());
    }
    bool IsStill() const { return Pictures() == 1; }
    bool FromStdin() const { return stdin_; }
    // True once stdin has ended cleanly between two frames (Frame then returned false).
    bool Ended() const { return ended_; }
    std::string Describe() const;

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::string spec_;
    bool stdin_ = false;
    bool ended_ = false;
    std::vector<std::string> files_;
    hostkit::RgbaImage still_;
};

// True when the PNG file carries alpha (an alpha channel or a transparency chunk).
bool PngHasAlpha(const std::string& path);
} // namespace vmfx
