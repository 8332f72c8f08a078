#pragma once
// Frame numbers against the numbers the ruler and the position label count in ("display
// numbers"), and their timecode texts. Above 30 frames per second one display number covers
// two frames; with drop-frame timecode the skipped labels are counted in.
#include <cstdint>
#include <string>

class CTimeScale {
public:
    CTimeScale() = default;
    // rate: project frames per second. A rate between 23 and 24 (exclusive) counts as 24, as
    // the ruler has always shown film rates.
    CTimeScale(double rate, bool dropFrame);

    double FrameRate() const { return rate_; }
    bool DropFrame() const { return dropFrame_; }
    // True above 30 frames per second: display numbers count frame pairs.
    bool Halved() const { return rate_ > 30.0; }
    // The rate display numbers run at (half the frame rate when halved).
    double DisplayRate() const { return Halved() ? rate_ / 2.0 : rate_; }
    // Whole display numbers per second, never below 1.
    std::int32_t DisplayRateRounded() const;

    // A frame count (clip length, frames per width) in display numbers.
    std::int32_t ToDisplay(std::int32_t frame) const;
    // Back from a display number; negative numbers count as 0.
    std::int32_t ToFrame(std::int32_t display) const;
    // Only the drop-frame part of ToDisplay, for a count already halved.
    std::int32_t DropFrameDisplay(std::int32_t count) const;

    // "hh:mm:ss;ff" of a display number.
    std::string Timecode(std::int32_t display) const;
    // "  Cur hh:mm:ss;ff" of a frame, as the position label shows it.
    std::string PositionLabel(std::int32_t frame) const;
    // The position label of a display number picked on the ruler.
    std::string PositionLabelOfDisplay(std::int32_t display) const;

private:
    struct SFields {
        std::int32_t hours, minutes, seconds, frames;
    };
    SFields Split(std::int32_t display) const;

    double rate_ = 24.0;
    bool dropFrame_ = false;
};
