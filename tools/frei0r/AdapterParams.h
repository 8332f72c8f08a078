#pragma once
// The adapter's frei0r parameters and the render settings they give. Every parameter but Safe
// Color is a string, so that hosts pass preset names, paths and rates as the user wrote them.
#include "FrameClock.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vmfx_frei0r {
enum ParamIndex {
    kParamPreset,
    kParamPackage,
    kParamSafeColor,
    kParamFrameRate,
    kParamVideoType,
    kParamDivisor,
    kParamTimeUnit,
    kParamCount
};

struct ParamInfo {
    const char* name;
    int type; // F0R_PARAM_STRING or F0R_PARAM_BOOL
    const char* explanation;
    const char* defaultText; // "0" or "1" for a bool
};

// Null for an index outside 0 .. kParamCount - 1.
const ParamInfo* ParamAt(int index);

// The values as the host set them; bools as "0" or "1".
struct ParamValues {
    ParamValues();
    std::array<std::string, kParamCount> text;
};

enum class TimeUnitChoice { Auto, Seconds, Milliseconds };

struct RenderSettings {
    std::vector<std::uint8_t> package;
    std::string packageLabel;
    std::int32_t rateNumerator = 30;
    std::int32_t rateDenominator = 1;
    std::int32_t videoType = 2;
    std::int32_t divisorFlags = 0;
    TimeUnitChoice timeUnit = TimeUnitChoice::Auto;

    double Rate() const { return double(rateNumerator) / rateDenominator; }
    bool operator==(const RenderSettings&) const = default;
};

// "30", "30000/1001" or "29.97": a rate above 0 and at most 1000 frames per second.
bool ParseFrameRate(const std::string& text, std::int32_t& numerator, std::int32_t& denominator);
// False with error naming the parameter whose value is unusable (an unknown preset, a package
// file that cannot be read or whose record is damaged when Safe Color must be set in it, a
// malformed rate, video type, divisor or time unit).
bool ResolveSettings(const ParamValues& values, RenderSettings& settings, std::string& error);
} // namespace vmfx_frei0r
