/*
 * Checks how the adapter reads its text parameters: ParseFrameRate on its own, then
 * ResolveSettings filling a RenderSettings from a ParamValues, for good values and for unusable
 * ones. On failure the error text must start with the parameter's name, so a user knows which
 * value to mend.
 */
#include "AdapterParams.h"

#include "hostkit/PackageFile.h"
#include "model/PresetTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
using namespace vmfx_frei0r;

// Accepted rates come back reduced: "50/2" gives 25/1, and "23.976" is read as 23976/1000 and
// divided by 8 to give 2997/125.
TEST(AdapterParams, FrameRatesAsPeopleWriteThem) {
    struct Case {
        const char* text;
        std::int32_t numerator, denominator;
    } const good[] = {
        {"30", 30, 1},        {"25", 25, 1},         {"30000/1001", 30000, 1001}, {"50/2", 25, 1},
        {"29.97", 2997, 100}, {"23.976", 2997, 125}, {"1000", 1000, 1},
    };
    for (const Case& c : good) {
        std::int32_t n = 0, d = 0;
        EXPECT_TRUE(ParseFrameRate(c.text, n, d)) << c.text;
        EXPECT_EQ(n, c.numerator) << c.text;
        EXPECT_EQ(d, c.denominator) << c.text;
    }
    // Each of these must be refused; "1000" passes above but "1001" does not, and "2147483648" is
    // one past the int32 range.
    for (const char* bad : {"", "0", "-25", "abc", "30/0", "30/", "/2", "1001", "25fps", "nan",
                            "inf", "1e9", "0.0", "2147483648", "30000/-1001"}) {
        std::int32_t n = 7, d = 7;
        EXPECT_FALSE(ParseFrameRate(bad, n, d)) << bad;
    }
}

// An empty ParamValues resolves to a byte copy of built-in preset 5, a rate of 30/1, video type
// code 2, no divisor flags and time unit Auto.
TEST(AdapterParams, DefaultsGivePresetFiveProgressiveAtThirty) {
    RenderSettings s;
    std::string error;
    ASSERT_TRUE(ResolveSettings(ParamValues(), s, error)) << error;
    const SPresetEntry* five = GetPresetInfo(5);
    EXPECT_EQ(s.package, std::vector<std::uint8_t>(five->data, five->data + five->size));
    EXPECT_EQ(s.rateNumerator, 30);
    EXPECT_EQ(s.rateDenominator, 1);
    EXPECT_EQ(s.videoType, 2);
    EXPECT_EQ(s.divisorFlags, 0);
    EXPECT_EQ(s.timeUnit, TimeUnitChoice::Auto);
}

// The name "Wave" resolves to preset 18, as the label shows; divisor "4" becomes flag 0x2000 and
// "interlaced-odd" becomes video type 1.
TEST(AdapterParams, ReadsEveryParameter) {
    ParamValues v;
    v.text[kParamPreset] = "Wave";
    v.text[kParamSafeColor] = "1";
    v.text[kParamFrameRate] = "30000/1001";
    v.text[kParamVideoType] = "interlaced-odd";
    v.text[kParamDivisor] = "4";
    v.text[kParamTimeUnit] = "ms";
    RenderSettings s;
    std::string error;
    ASSERT_TRUE(ResolveSettings(v, s, error)) << error;
    EXPECT_NE(s.packageLabel.find("preset 18"), std::string::npos) << s.packageLabel;
    // Safe Color is the record's second word.
    ASSERT_GE(s.package.size(), 8u);
    EXPECT_EQ(s.package[4], 1);
    EXPECT_DOUBLE_EQ(s.Rate(), 30000.0 / 1001);
    EXPECT_EQ(s.videoType, 1);
    EXPECT_EQ(s.divisorFlags, 0x2000);
    EXPECT_EQ(s.timeUnit, TimeUnitChoice::Milliseconds);
}

TEST(AdapterParams, UnusableValuesNameTheirParameter) {
    // Named after the process id so that test runs side by side do not share files.
    const fs::path dir = fs::temp_directory_path() / ("frei0r-params-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string damaged = (dir / "damaged.pck").string();
    const std::uint8_t junk[] = {1, 2, 3};
    std::string error;
    // A three-byte file, used as the damaged package after the loop.
    ASSERT_TRUE(hostkit::WritePackageFile(damaged, junk, sizeof junk, true, error));

    struct Case {
        ParamIndex index;
        std::string value;
        const char* message;
    } const cases[] = {
        {kParamPreset, "no such preset", "preset: unknown preset \"no such preset\""},
        {kParamPreset, "0", "preset: unknown preset"}, // a category
        {kParamPackage, (dir / "missing.pck").string(), "package: "},
        {kParamFrameRate, "fast", "frame_rate: \"fast\" is no frame rate"},
        {kParamVideoType, "interlaced", "video_type: \"interlaced\""},
        {kParamDivisor, "3", "divisor: \"3\""},
        {kParamDivisor, "4294967298", "divisor: "},
        {kParamTimeUnit, "frames", "time_unit: \"frames\""},
    };
    for (const Case& c : cases) {
        ParamValues v;
        v.text[c.index] = c.value;
        RenderSettings s;
        error.clear();
        EXPECT_FALSE(ResolveSettings(v, s, error)) << c.value;
        // rfind at position 0 matches only at the start, so each message must begin with the
        // expected text.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
    // A damaged package is found when Safe Color has to be set in it; otherwise the plug-in
    // finds it when making the instance.
    ParamValues v;
    v.text[kParamPackage] = damaged;
    RenderSettings s;
    EXPECT_TRUE(ResolveSettings(v, s, error)) << error;
    v.text[kParamSafeColor] = "1";
    EXPECT_FALSE(ResolveSettings(v, s, error));
    EXPECT_EQ(error, "package: " + damaged + " is damaged");
    fs::remove_all(dir);
}
} // namespace
