/*
 * Converts between project frames and the display numbers of the ruler and position label, and
 * formats them as timecode. The constructor settles the rate once. Halved then decides whether
 * ToDisplay halves a frame before DropFrameDisplay counts in the skipped labels, and ToFrame
 * undoes both in the reverse order. Split breaks a display number into fields with flooring
 * arithmetic for the two text builders.
 */
#include "ui/TimeScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {
// Saturating conversion of a rate product: rates come from the host and may be odd.
std::int64_t ToInt(double v) {
    // NaN gives 0, values below about -9e18 give the minimum and values from 9e18 up give the
    // maximum; only the rest are cast.
    if (!(v > -9.0e18))
        return std::isnan(v) ? 0 : std::numeric_limits<std::int64_t>::min();
    if (v >= 9.0e18)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(v);
}

std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Remainder and quotient that floor, so negative numbers split like the positive ones.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // Division truncates toward zero, so a nonzero remainder with mixed signs steps down one:
    // FloorDiv(-1, 30) is -1, not 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
} // namespace

CTimeScale::CTimeScale(double rate, bool dropFrame) : dropFrame_(dropFrame) {
    // Zero, negative, NaN or infinite rates fall back to 24, and 23.976 also becomes 24.
    if (!(rate > 0.0) || !std::isfinite(rate))
        rate = 24.0;
    if (rate > 23.0 && rate < 24.0)
        rate = 24.0;
    rate_ = rate;
}

std::int32_t CTimeScale::DisplayRateRounded() const {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(ToInt(DisplayRate() + 0.5), 1, std::numeric_limits<int>::max()));
}

std::int32_t CTimeScale::DropFrameDisplay(std::int32_t count) const {
    if (!dropFrame_ || count < 0)
        return count;
    // At 29.97, perTen is 17982 and perMinute 1798; a count of 1800 gives within 1800 and d = 1800
    // + 2 * (1798 / 1798) = 1802.
    const std::int64_t perTen = ToInt(DisplayRate() * 600.0);
    const std::int64_t perMinute = perTen / 10;
    // Below one frame per minute there is nothing to drop.
    if (perMinute < 1)
        return count;
    const std::int64_t f = count;
    const std::int64_t within = f % perTen;
    std::int64_t d = f + 18 * (f / perTen);
    if (within >= 2)
        d += 2 * ((within - 2) / perMinute);
    return Clamp32(d);
}

std::int32_t CTimeScale::ToDisplay(std::int32_t frame) const {
    return DropFrameDisplay(Halved() ? frame / 2 : frame);
}

std::int32_t CTimeScale::ToFrame(std::int32_t display) const {
    std::int64_t d = std::max(display, 0);
    std::int64_t frame = d;
    if (dropFrame_) {
        const std::int64_t r = DisplayRateRounded();
        // This reverses DropFrameDisplay: at 29.97, r is 30 and display 1802 gives minutes 1, so
        // frame = 2 + 30 * 60 - 2 * 1 = 1800.
        const std::int64_t minutes = d / r / 60 - (d / r / 86400) * 1440;
        frame = d % r + r * (minutes * 60 + (d / r) % 60) - 2 * (minutes - minutes / 10);
    }
    if (Halved())
        frame *= 2;
    return Clamp32(std::max<std::int64_t>(frame, 0));
}

CTimeScale::SFields CTimeScale::Split(std::int32_t display) const {
    const std::int64_t r = DisplayRateRounded();
    // Display -1 at r 30 floors to second -1 and splits to 23:59:59;29 instead of negative fields.
    const std::int64_t s = FloorDiv(display, r);
    auto mod = [](std::int64_t a, std::int64_t b) { return a - FloorDiv(a, b) * b; };
    return {static_cast<std::int32_t>(mod(FloorDiv(s, 3600), 24)),
            static_cast<std::int32_t>(mod(FloorDiv(s, 60), 60)),
            static_cast<std::int32_t>(mod(s, 60)), static_cast<std::int32_t>(mod(display, r))};
}

std::string CTimeScale::Timecode(std::int32_t display) const {
    const SFields t = Split(display);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d;%02d", t.hours, t.minutes, t.seconds,
                  t.frames);
    return text;
}

std::string CTimeScale::PositionLabelOfDisplay(std::int32_t display) const {
    SFields t = Split(display);
    // Drop-frame timecode has no frames 0 and 1 at the start of a minute not divisible by ten.
    if (dropFrame_ && t.seconds == 0 && t.frames < 2 && t.minutes % 10 != 0)
        t.frames = 2;
    char text[64];
    std::snprintf(text, sizeof text, "  Cur %02d:%02d:%02d;%02d", t.hours, t.minutes, t.seconds,
                  t.frames);
    return text;
}

std::string CTimeScale::PositionLabel(std::int32_t frame) const {
    return PositionLabelOfDisplay(ToDisplay(frame));
}
