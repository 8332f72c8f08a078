#pragma once
#include "hostkit/RgbaImage.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace vmfx {
// One picture showing rendered frames side by side on a checkerboard (so that alpha shows),
// each tile labelled with its frame number. Tiles are painted into the sheet as frames arrive,
// and a long render takes every n-th frame with n grown so that the sheet keeps at most
// kMaxTiles: memory stays the same however long the render.
class ContactSheet {
public:
    static constexpr std::int64_t kMaxTiles = 30;
    static constexpr int kColumns = 6;

    // frames: the render's frame count; step: every step-th frame at least (0: no sheet);
    // tileWidth: the tiles' width in pixels, at most the frame's.
    ContactSheet(std::int64_t frames, std::int32_t step, std::int32_t tileWidth,
                 std::int32_t frameWidth, std::int32_t frameHeight);
    // The step actually used (a multiple of the one asked for).
    std::int64_t Step() const { return step_; }
    // index: the frame's position in the render, from 0.
    bool Wants(std::int64_t index) const { return step_ > 0 && index % step_ == 0; }
    // Paints the frame's tile; thread-safe only under the caller's lock.
    void Add(std::int64_t index, std::int64_t frame, const hostkit::RgbaImage& image);
    bool Write(const std::string& path, std::string& error);

private:
    QRect TileRect(std::int64_t slot) const;

    std::int64_t step_ = 0;
    std::int64_t slots_ = 0;
    int tileW_ = 0;
    int tileH_ = 0;
    QImage sheet_;
    std::vector<std::int64_t> labels_; // frame number per slot, -1 while empty
};
} // namespace vmfx
