/*
 * Converts a host time to a frame by unit and rate (2.5 s at 30 fps is frame 75), or counts one
 * past the previous frame when the time is implausible.
 */
#include "FrameClock.h"

#include <cmath>

namespace vmfx_frei0r {
std::int32_t FrameClock::FrameAt(double time, TimeUnit unit, double rate) {
    const double seconds = unit == TimeUnit::Milliseconds ? time / 1000.0 : time;
    const double frame = seconds * rate;
    counted_ = !(std::isfinite(frame) && frame >= 0.0 && frame <= kMaxPlausibleFrame);
    if (counted_)
        last_ = last_ < kMaxPlausibleFrame ? last_ + 1 : 0;
    else
        last_ = std::llround(frame);
    return static_cast<std::int32_t>(last_);
}
} // namespace vmfx_frei0r
