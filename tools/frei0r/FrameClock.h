#pragma once
// Turns the time a frei0r host passes into the effect's frame number.
//
// The rule: seconds = time (or time / 1000 when the unit is milliseconds); frame = seconds x
// frame rate, rounded to the nearest whole frame. A time that is not finite, is negative, or
// gives a frame beyond kMaxPlausibleFrame is not a time (ffmpeg passes about -3.7e20 for frames
// whose rows it had to repack); the frame is then the one after the previous frame of this
// clock (0 for the first).
#include <cstdint>

namespace vmfx_frei0r {
enum class TimeUnit { Seconds, Milliseconds };

class FrameClock {
public:
    // About 38 days at 30 frames per second.
    static constexpr double kMaxPlausibleFrame = 1e8;

    // rate in frames per second, > 0.
    std::int32_t FrameAt(double time, TimeUnit unit, double rate);
    // True when the last FrameAt counted instead of reading the time.
    bool LastWasCounted() const { return counted_; }

private:
    std::int64_t last_ = -1;
    bool counted_ = false;
};
} // namespace vmfx_frei0r
