#pragma once
// The preset thumbnails: which preset each bitmap shows and at which frame.
#include <array>
#include <cstdint>

namespace thumbnails {
struct SThumbnailShot {
    // Bitmap resource id.
    std::int32_t bitmap;
    // The first preset of the table that names the bitmap.
    std::int32_t preset;
    // The frame that shows the animation best.
    std::int32_t frame;
    // Pixel parameters are divided by this: 5 gives a 384-pixel render the geometry of a
    // 1920-pixel frame; the trail's streaks only read at 48 pixels when drawn larger.
    double divisor = 5.0;
};

inline constexpr std::array<SThumbnailShot, 15> kThumbnailShots = {{
    {12043, 12, 15},      // Glow 1
    {12044, 1, 4},        // Frame in from left
    {12047, 7, 4},        // Frame in from left and right
    {12048, 39, 20, 1.0}, // Trail 1
    {12049, 16, 6},       // FadeIn + Wave 1
    {12051, 9, 5},        // Frame in from four directions
    {12052, 28, 10},      // Y-axis Rotate + Glow
    {12053, 27, 13},      // X-axis Rotate + Glow
    {12054, 2, 4},        // Frame in from right
    {12055, 8, 4},        // Frame in from bottom
    {12056, 26, 12},      // Rotate + Expand
    {12057, 31, 5},       // Reduce + Glow
    {12058, 42, 8},       // After image + Transform 1
    {12059, 24, 8},       // Z-axis Rotate + After Image 1
    {12060, 45, 10},      // FadeIn + Blur
}};
} // namespace thumbnails
