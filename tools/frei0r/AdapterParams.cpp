/*
 * Holds the frei0r parameter table with each parameter's default text, and turns the texts a host
 * set into RenderSettings. ResolveSettings checks the parameters in index order and stops at the
 * first unusable one, with an error that starts with that parameter's name. WholeNumber and
 * ParseFrameRate supply the strict number parsing it relies on.
 */
#include "AdapterParams.h"

#include "hostkit/PackageSource.h"
#include "hostkit/RenderSettingsText.h"

#include <frei0r.h>

#include <charconv>
#include <cmath>
#include <numeric>

namespace vmfx_frei0r {
namespace {
constexpr ParamInfo kParams[kParamCount] = {
    {"preset", F0R_PARAM_STRING, "Built-in preset: its id or its name", "5"},
    {"package", F0R_PARAM_STRING, "Package file (.pck); replaces the preset when set", ""},
    {"safe_color", F0R_PARAM_BOOL, "Cut the result to studio-range colours", "0"},
    {"frame_rate", F0R_PARAM_STRING, "Frame rate used to turn time into frames: 25, 30000/1001",
     "30"},
    {"video_type", F0R_PARAM_STRING, "progressive, interlaced-even or interlaced-odd",
     "progressive"},
    {"divisor", F0R_PARAM_STRING, "Resolution divisor: 1, 2, 4, 8 or 16", "1"},
    {"time_unit", F0R_PARAM_STRING, "Unit of the host's time: auto, s or ms", "auto"},
};

// True only when the whole text is one decimal integer that fits in int64: from_chars takes a
// leading minus but no plus, no spaces and no trailing characters, and an empty text fails.
bool WholeNumber(std::string_view text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}
} // namespace

const ParamInfo* ParamAt(int index) {
    return index >= 0 && index < kParamCount ? &kParams[index] : nullptr;
}

ParamValues::ParamValues() {
    for (int i = 0; i < kParamCount; ++i)
        text[i] = kParams[i].defaultText;
}

// A slash needs a whole number on each side, a point means a decimal, and anything else must be
// one whole number over 1.
bool ParseFrameRate(const std::string& text, std::int32_t& numerator, std::int32_t& denominator) {
    constexpr std::int64_t kLimit = 1'000'000;
    std::int64_t num = 0, den = 1;
    const std::size_t slash = text.find('/');
    const std::size_t point = text.find('.');
    if (slash != std::string::npos) {
        if (!WholeNumber(std::string_view(text).substr(0, slash), num) ||
            !WholeNumber(std::string_view(text).substr(slash + 1), den))
            return false;
    } else if (point != std::string::npos) {
        double value = 0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || stop != text.data() + text.size() || !(value > 0) ||
            value > 1000)
            return false;
        // A decimal rate keeps three places: 29.97 gives 29970/1000, which the gcd step below
        // reduces to 2997/100.
        den = 1000;
        num = std::llround(value * den);
    } else if (!WholeNumber(text, num)) {
        return false;
    }
    // The limit of 1000 frames per second is checked as num > den * 1000 without dividing, so
    // 1001/1 fails and 1000/1 passes; kLimit keeps both terms within int32 for the casts below.
    if (num <= 0 || den <= 0 || num > kLimit || den > kLimit || num > den * 1000)
        return false;
    // Reducing makes equal rates equal as settings: 60/2 and 30 both give 30/1.
    const std::int64_t common = std::gcd(num, den);
    numerator = static_cast<std::int32_t>(num / common);
    denominator = static_cast<std::int32_t>(den / common);
    return true;
}

// Builds into a local copy and moves it into settings only when every check passes, so a failure
// leaves the caller's settings as they were.
bool ResolveSettings(const ParamValues& values, RenderSettings& settings, std::string& error) {
    const auto& text = values.text;
    RenderSettings s;
    if (!hostkit::LoadPackage(text[kParamPreset], text[kParamPackage], s.package, s.packageLabel,
                              error)) {
        error = (text[kParamPackage].empty() ? "preset: " : "package: ") + error;
        return false;
    }
    if (text[kParamSafeColor] == "1" && !hostkit::ApplySafeColor(s.package)) {
        error = "package: " + s.packageLabel + " is damaged";
        return false;
    }
    if (!ParseFrameRate(text[kParamFrameRate], s.rateNumerator, s.rateDenominator)) {
        error = "frame_rate: " + Quoted(text[kParamFrameRate]) +
                " is no frame rate (write 25, 30000/1001 or 29.97)";
        return false;
    }
    if (!hostkit::VideoTypeCode(text[kParamVideoType], s.videoType)) {
        error = "video_type: " + Quoted(text[kParamVideoType]) +
                " is not progressive, interlaced-even or interlaced-odd";
        return false;
    }
    std::int64_t divisor = 0;
    // The bound is checked before the cast to int32, so a large value cannot wrap into an accepted
    // divisor; DivisorFlags decides which of the remaining values are valid.
    if (!WholeNumber(text[kParamDivisor], divisor) || divisor > 16 ||
        !hostkit::DivisorFlags(static_cast<std::int32_t>(divisor), s.divisorFlags)) {
        error = "divisor: " + Quoted(text[kParamDivisor]) + " is not 1, 2, 4, 8 or 16";
        return false;
    }
    const std::string& unit = text[kParamTimeUnit];
    if (unit == "auto" || unit.empty())
        s.timeUnit = TimeUnitChoice::Auto;
    else if (unit == "s")
        s.timeUnit = TimeUnitChoice::Seconds;
    else if (unit == "ms")
        s.timeUnit = TimeUnitChoice::Milliseconds;
    else {
        error = "time_unit: " + Quoted(unit) + " is not auto, s or ms";
        return false;
    }
    settings = std::move(s);
    return true;
}
} // namespace vmfx_frei0r
