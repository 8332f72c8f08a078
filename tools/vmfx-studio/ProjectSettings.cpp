/*
 * Holds the fixed table of frame rates behind FrameRates and Rate, the validation in Check, and
 * time code formatting. Rates are exact rationals, while time codes count at the rate rounded to
 * whole frames per second.
 */
#include "ProjectSettings.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace studio {
namespace {
// The order fixes each rateIndex: index 5 is 30 frames per second, the default.
constexpr std::array<FrameRate, 9> kRates = {{
    {24000, 1001, false, "23.976"},
    {24, 1, false, "24"},
    {25, 1, false, "25"},
    {30000, 1001, true, "29.97 drop-frame"},
    {30000, 1001, false, "29.97 non-drop"},
    {30, 1, false, "30"},
    {50, 1, false, "50"},
    {60000, 1001, false, "59.94"},
    {60, 1, false, "60"},
}};
} // namespace

std::span<const FrameRate> FrameRates() {
    return kRates;
}

const FrameRate& ProjectSettings::Rate() const {
    // Clamped rather than checked: rateIndex 12 reads index 8 (60), and -1 reads index 0.
    return kRates[static_cast<std::size_t>(
        std::clamp<std::int32_t>(rateIndex, 0, kRates.size() - 1))];
}

// Tests run in order and only the first problem is reported; the bounds match the dialog's spin
// boxes.
std::string ProjectSettings::Check() const {
    if (width < 2 || height < 1 || width > 16384 || height > 16384)
        return "The frame size must be between 2 x 1 and 16384 x 16384.";
    if (width % 2 != 0)
        return "The frame width must be even (frames hold pixel pairs).";
    if (rateIndex < 0 || rateIndex >= static_cast<std::int32_t>(kRates.size()))
        return "Unknown frame rate.";
    if (videoType < 0 || videoType > 2)
        return "Unknown scan mode.";
    if (aspectNumerator <= 0 || aspectDenominator <= 0)
        return "The pixel aspect needs two positive numbers.";
    if (clipFrames < 1 || clipFrames > 1000000)
        return "The clip length must be between 1 and 1000000 frames.";
    return {};
}

std::string Timecode(std::int64_t frame, const FrameRate& rate) {
    const std::int64_t fps =
        (std::int64_t(rate.numerator) + rate.denominator / 2) / rate.denominator;
    const char* sign = frame < 0 ? "-" : "";
    // The sign is printed on its own, and the digits come from the magnitude.
    frame = frame < 0 ? -frame : frame;
    char separator = ':';
    if (rate.dropFrame && fps > 0) {
        // Frame numbers dropped at each minute but every tenth: 2 at 30, 4 at 60.
        const std::int64_t drop = fps / 15;
        const std::int64_t perTenMinutes = fps * 600 - drop * 9;
        const std::int64_t perMinute = fps * 60 - drop;
        // Turns the real frame count into a count of labels by adding back the skipped numbers. At
        // 29.97 drop-frame, frame 1800 has tens 0 and rest 1800, so 2 * ((1800 - 2) / 1798) = 2 is
        // added and it reads 00:01:00;02. Frame 1799 reads 00:00:59;29.
        const std::int64_t tens = frame / perTenMinutes;
        std::int64_t rest = frame % perTenMinutes;
        frame += drop * 9 * tens;
        if (rest > drop)
            frame += drop * ((rest - drop) / perMinute);
        separator = ';';
    }
    const std::int64_t ff = frame % fps;
    const std::int64_t seconds = frame / fps;
    char text[48];
    // Hours are not wrapped at 24, so long counts keep growing.
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld%c%02lld", sign,
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60), separator, static_cast<long long>(ff));
    return text;
}
} // namespace studio
