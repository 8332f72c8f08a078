#pragma once
// What the studio's project fixes for every frame: size, rate, scan, pixel aspect and the
// clip's length, with the frame rates an editor offers and their time codes.
#include <cstdint>
#include <span>
#include <string>

namespace studio {
struct FrameRate {
    std::int32_t numerator;
    std::int32_t denominator;
    bool dropFrame;
    const char* label;
};

// 23.976, 24, 25, 29.97 drop-frame and non-drop, 30, 50, 59.94, 60, as exact rationals.
std::span<const FrameRate> FrameRates();

struct ProjectSettings {
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    // Index into FrameRates(); 30 frames per second.
    std::int32_t rateIndex = 5;
    // The render information's video type: 0 even-row field first, 1 odd-row first, 2 progressive.
    std::int32_t videoType = 2;
    std::int32_t aspectNumerator = 1;
    std::int32_t aspectDenominator = 1;
    // Frames in the clip (and so on the time slider).
    std::int32_t clipFrames = 120;

    const FrameRate& Rate() const;
    // Empty when usable, else what is wrong.
    std::string Check() const;
    friend bool operator==(const ProjectSettings&, const ProjectSettings&) = default;
};

// "HH:MM:SS:FF" (";" before the frames for drop-frame), counted at the rate's nominal whole
// frames per second; drop-frame skips frame numbers 0 and 1 (0 to 3 at 59.94) of each minute
// but every tenth.
std::string Timecode(std::int64_t frame, const FrameRate& rate);
} // namespace studio
