#pragma once
// An 8-bit RGBA picture, rows packed without padding (width * 4 bytes each).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hostkit {
// How the colour of an RGBA picture relates to its alpha.
enum class AlphaMode { Straight, Premultiplied };

struct RgbaImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaImage() = default;
    RgbaImage(std::int32_t w, std::int32_t h)
        : width(w), height(h), pixels(std::size_t(w) * std::size_t(h) * 4) {}

    std::uint8_t* Row(std::int32_t y) { return pixels.data() + std::size_t(y) * width * 4; }
    const std::uint8_t* Row(std::int32_t y) const {
        return pixels.data() + std::size_t(y) * width * 4;
    }
    std::uint8_t* Pixel(std::int32_t x, std::int32_t y) { return Row(y) + std::size_t(x) * 4; }
    const std::uint8_t* Pixel(std::int32_t x, std::int32_t y) const {
        return Row(y) + std::size_t(x) * 4;
    }
};
} // namespace hostkit
