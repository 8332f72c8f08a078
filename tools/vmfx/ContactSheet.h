#pragma once
#include "hostkit/RgbaImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vmfx {
// One picture showing several rendered frames side by side on a checkerboard (so that alpha
// shows), each tile labelled with its frame number.
class ContactSheet {
public:
    // Keeps every step-th frame, scaled to tileWidth pixels wide.
    ContactSheet(std::int32_t step, std::int32_t tileWidth) : step_(step), tileWidth_(tileWidth) {}
    bool Wants(std::int32_t frame) const { return step_ > 0 && frame % step_ == 0; }
    void Add(std::int32_t frame, const hostkit::RgbaImage& image);
    bool Write(const std::string& path, std::string& error) const;
    std::size_t Count() const { return tiles_.size(); }

private:
    struct Tile {
        std::int32_t frame;
        hostkit::RgbaImage image;
    };
    std::int32_t step_;
    std::int32_t tileWidth_;
    std::vector<Tile> tiles_;
};
} // namespace vmfx
