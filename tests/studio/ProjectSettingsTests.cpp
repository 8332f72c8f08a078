// Time codes at the project rates, drop-frame included, and the checks of a project.
#include "ProjectSettings.h"

#include <gtest/gtest.h>

using studio::FrameRates;
using studio::ProjectSettings;
using studio::Timecode;

namespace {
// Looks the rate up by exact label. When no label matches, it records a non-fatal failure and
// returns the first rate, so the test goes on.
const studio::FrameRate& RateLabelled(const char* label) {
    for (const auto& r : FrameRates())
        if (std::string(r.label) == label)
            return r;
    ADD_FAILURE() << label;
    return FrameRates()[0];
}
} // namespace

// The default project's rate has numerator 30.
TEST(StudioProject, RatesAreExactRationals) {
    ASSERT_EQ(FrameRates().size(), 9u);
    EXPECT_EQ(RateLabelled("23.976").numerator, 24000);
    EXPECT_EQ(RateLabelled("23.976").denominator, 1001);
    EXPECT_TRUE(RateLabelled("29.97 drop-frame").dropFrame);
    EXPECT_FALSE(RateLabelled("29.97 non-drop").dropFrame);
    EXPECT_EQ(RateLabelled("59.94").numerator, 60000);
    EXPECT_EQ(ProjectSettings{}.Rate().numerator, 30);
}

TEST(StudioProject, Timecodes) {
    struct Case {
        const char* rate;
        std::int64_t frame;
        const char* text;
    };
    // Worked values: 90 frames at 25 is 3 s plus 15 frames, and 108000 at 30 is 3600 s. At
    // drop-frame, frame 1800 opens minute 1, labelled ;02. Ten minutes have nine drops of 2, so
    // 18000 - 18 = 17982 lands on 10:00;00, and 6 x 17982 = 107892 is one hour.
    const Case cases[] = {
        {"25", 0, "00:00:00:00"},
        {"25", 90, "00:00:03:15"},
        {"30", 108000, "01:00:00:00"},
        {"23.976", 24, "00:00:01:00"}, // counted at 24 nominal frames per second
        {"29.97 non-drop", 1800, "00:01:00:00"},
        // Drop-frame skips ;00 and ;01 at each minute but every tenth.
        {"29.97 drop-frame", 1799, "00:00:59;29"},
        {"29.97 drop-frame", 1800, "00:01:00;02"},
        {"29.97 drop-frame", 17981, "00:09:59;29"},
        {"29.97 drop-frame", 17982, "00:10:00;00"},
        {"29.97 drop-frame", 107892, "01:00:00;00"},
        {"59.94", 3600, "00:01:00:00"},
    };
    // Streaming the rate and frame names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(Timecode(c.frame, RateLabelled(c.rate)), c.text) << c.rate << " " << c.frame;
}

TEST(StudioProject, ChecksRefuseUnusableSettings) {
    EXPECT_TRUE(ProjectSettings{}.Check().empty());
    // Each case changes one field of the default settings, so a non-empty result is caused by that
    // field alone.
    auto with = [](auto change) {
        ProjectSettings s;
        change(s);
        return s.Check();
    };
    EXPECT_FALSE(with([](ProjectSettings& s) { s.width = 161; }).empty()); // pixel pairs
    EXPECT_FALSE(with([](ProjectSettings& s) { s.height = 0; }).empty());
    EXPECT_FALSE(with([](ProjectSettings& s) { s.width = 20000; }).empty());
    // Index 9 is one past the nine rates.
    EXPECT_FALSE(with([](ProjectSettings& s) { s.rateIndex = 9; }).empty());
    EXPECT_FALSE(with([](ProjectSettings& s) { s.videoType = 3; }).empty());
    EXPECT_FALSE(with([](ProjectSettings& s) { s.aspectDenominator = 0; }).empty());
    EXPECT_FALSE(with([](ProjectSettings& s) { s.clipFrames = 0; }).empty());
}
