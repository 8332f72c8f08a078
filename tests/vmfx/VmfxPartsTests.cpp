// The command line's readers and rules on their own: sizes, rates, ranges, name suggestions
// and the output folder's names.
#include "CommandValues.h"
#include "NearestNames.h"
#include "OutputFolder.h"
#include "RenderRange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
using namespace vmfx;

// Each case is read into fresh outputs. Only the exact form "WxH" passes: a lower-case x between
// two positive decimal integers, with nothing around them. So "1280X720", "64 x 36", "0x36" and
// the int32-overflowing "99999999999x1" all fail.
TEST(VmfxValues, FrameSizeIsReadStrictly) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t w, h;
    } cases[] = {
        {"1280x720", true, 1280, 720},  {"64x36", true, 64, 36},  {"1x1", true, 1, 1},
        {"1280X720", false, 0, 0},      {"720p", false, 0, 0},    {"1280x720junk", false, 0, 0},
        {"1280x", false, 0, 0},         {"x720", false, 0, 0},    {"64x36x5", false, 0, 0},
        {"-64x36", false, 0, 0},        {"64 x 36", false, 0, 0}, {"0x36", false, 0, 0},
        {"99999999999x1", false, 0, 0}, {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::int32_t w = 0, h = 0;
        std::string error;
        EXPECT_EQ(ParseFrameSize(c.text, w, h, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        } else {
            // A failed read must quote the rejected text in its error.
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
        }
    }
}

// Decimal rates become exact fractions: "29.97" gives 30000/1001, and the rounded "23.98" still
// gives 24000/1001. Other results are reduced, so "12.5" is 25/2 and "50/2" is 25/1. Zero,
// negatives, a comma, a missing denominator, a leading dot and exponent form are refused.
TEST(VmfxValues, FrameRatesAreExactFractions) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t n, d;
    } cases[] = {
        {"25", true, 25, 1},
        {"30000/1001", true, 30000, 1001},
        {"24000/1001", true, 24000, 1001},
        {"29.97", true, 30000, 1001},
        {"23.976", true, 24000, 1001},
        {"23.98", true, 24000, 1001},
        {"59.94", true, 60000, 1001},
        {"119.88", true, 120000, 1001},
        {"12.5", true, 25, 2},
        {"25.0", true, 25, 1},
        {"50/2", true, 25, 1},
        {"0.5", true, 1, 2},
        {"0", false, 0, 0},
        {"-25", false, 0, 0},
        {"29,97", false, 0, 0},
        {"30/0", false, 0, 0},
        {"30/", false, 0, 0},
        {"25fps", false, 0, 0},
        {".5", false, 0, 0},
        {"1e3", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::int32_t n = 0, d = 0;
        std::string error;
        // Only the result and, on success, the fraction are checked; the error text of a refused
        // rate is not.
        EXPECT_EQ(ParseFrameRate(c.text, n, d, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(n, c.n) << c.text;
            EXPECT_EQ(d, c.d) << c.text;
        }
    }
}

// Aspect pairs take ":" or "/" as the separator, and a single number stands for that number over
// 1.
TEST(VmfxValues, AspectPairs) {
    std::int32_t n = 0, d = 0;
    std::string error;
    EXPECT_TRUE(ParseAspect("10:11", n, d, error));
    EXPECT_EQ(n, 10);
    EXPECT_EQ(d, 11);
    EXPECT_TRUE(ParseAspect("4/3", n, d, error));
    EXPECT_TRUE(ParseAspect("2", n, d, error));
    EXPECT_EQ(d, 1);
    // A zero or missing denominator, letters, three parts and a negative numerator are each
    // refused.
    for (const char* bad : {"10:0", "10:", "a:b", "1:2:3", "-1:2"})
        EXPECT_FALSE(ParseAspect(bad, n, d, error)) << bad;
}

// Each RangeRequest gives whether --first was given and its value, whether --last was given and
// its value, then two further numbers. The sequence cases show the fifth is the input's picture
// count: 60 pictures give frames 0 to 59.
TEST(VmfxRange, DefaultsAndLimits) {
    // kMax is the largest int32 and the highest frame number accepted; kMax + 1 is refused.
    constexpr std::int64_t kMax = 2147483647;
    struct Case {
        const char* what;
        RangeRequest request;
        bool ok;
        std::int64_t first, last;
        const char* note; // part of the one note expected, or null for none
    } cases[] = {
        {"still: the animation plus its hold", {false, 0, false, 0, 1, 25}, true, 0, 35, nullptr},
        {"still: at least 30 frames", {false, 0, false, 0, 1, 9}, true, 0, 29, nullptr},
        {"still from a later first frame", {true, 100, false, 0, 1, 9}, true, 100, 129, nullptr},
        {"sequence: one frame per picture", {false, 0, false, 0, 60, 9}, true, 0, 59, nullptr},
        {"sequence longer than the preset", {true, 10, false, 0, 60, 200}, true, 10, 69, nullptr},
        {"range longer than the sequence",
         {false, 0, true, 79, 60, 9},
         true,
         0,
         79,
         "held for 20 frames"},
        {"range shorter than the sequence",
         {true, 5, true, 14, 60, 9},
         true,
         5,
         14,
         "the last 50 pictures of the input are left out"},
        {"one frame at the largest number",
         {true, kMax, true, kMax, 1, 9},
         true,
         kMax,
         kMax,
         nullptr},
        {"still near the end of the frame numbers",
         {true, kMax - 3, false, 0, 1, 9},
         true,
         kMax - 3,
         kMax,
         nullptr},
        {"sequence near the end of the frame numbers",
         {true, kMax, false, 0, 60, 9},
         true,
         kMax,
         kMax,
         "left out"},
        {"package keyed far out", {false, 0, false, 0, 1, 1000000000}, false, 0, 0, nullptr},
        {"package keyed far out, --last given",
         {false, 0, true, 5, 1, 1000000000},
         true,
         0,
         5,
         nullptr},
        {"negative last", {false, 0, true, -1, 1, 9}, false, 0, 0, nullptr},
        {"negative first", {true, -1, false, 0, 1, 9}, false, 0, 0, nullptr},
        {"first beyond the frame numbers", {true, kMax + 1, false, 0, 1, 9}, false, 0, 0, nullptr},
        {"empty range", {true, 5, true, 4, 1, 9}, false, 0, 0, nullptr},
    };
    // For "range longer than the sequence", frames 0 to 79 are 80 frames for 60 pictures, so the
    // last picture is held 80 - 60 = 20 frames. For "range shorter", frames 5 to 14 use 10
    // pictures, so 60 - 10 = 50 are left out.
    for (const Case& c : cases) {
        FrameRange range;
        std::string error;
        // ASSERT ends the test at the first mismatched outcome, as the later checks assume the
        // expected outcome.
        ASSERT_EQ(ResolveRange(c.request, range, error), c.ok) << c.what << ": " << error;
        if (!c.ok) {
            // Every refusal must carry a message.
            EXPECT_FALSE(error.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(range.first, c.first) << c.what;
        EXPECT_EQ(range.last, c.last) << c.what;
        // A note is matched by a fragment, and exactly one note must be present; cases without a
        // note expect none.
        if (c.note) {
            ASSERT_EQ(range.notes.size(), 1u) << c.what;
            EXPECT_NE(range.notes[0].find(c.note), std::string::npos) << range.notes[0];
        } else {
            EXPECT_TRUE(range.notes.empty()) << c.what << ": " << range.notes[0];
        }
    }
    // A package keyed beyond the default limit asks for --last.
    FrameRange range;
    std::string error;
    // The far-keyed package is resolved again to check that its message asks for --last and quotes
    // the key frame 1000000000.
    ResolveRange({false, 0, false, 0, 1, 1000000000}, range, error);
    EXPECT_NE(error.find("--last"), std::string::npos) << error;
    EXPECT_NE(error.find("1000000000"), std::string::npos) << error;
}

// Suggestions ignore letter case ("PRESET" finds "presets") and drop names too far from the typo
// ("xyzzy" finds none). The first suggestion for "wav" must be "Wave" ahead of the other presets.
TEST(VmfxNames, NearestNamesForTypos) {
    const std::vector<std::string> commands = {"info", "presets", "render", "package"};
    EXPECT_EQ(NearestNames("rendr", commands), std::vector<std::string>{"render"});
    EXPECT_EQ(NearestNames("PRESET", commands), std::vector<std::string>{"presets"});
    EXPECT_TRUE(NearestNames("xyzzy", commands).empty());
    const std::vector<std::string> presets = {"Glow 1", "Wave", "Glow + Wave", "Trail 1"};
    const auto near = NearestNames("wav", presets);
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(near.front(), "Wave");
    // DidYouMean wraps the best suggestion in the tail appended to error messages, and yields an
    // empty string when nothing is near.
    EXPECT_EQ(DidYouMean("rendr", commands), "; did you mean \"render\"?");
    EXPECT_EQ(DidYouMean("xyzzy", commands), "");
}

// Only names in the form FramePath writes count as frames: "frame_", a number zero-padded to at
// least four digits, then ".png". So "frame_01.png", "frame_00012.png" (FramePath writes
// frame_0012), negatives, extra prefixes or suffixes and other extensions are not frames.
TEST(VmfxOutputs, OnlyVmfxNamesCount) {
    // The process id keeps concurrent runs of this test binary apart, and remove_all clears a
    // folder left by an earlier process with the same id.
    const fs::path dir = fs::temp_directory_path() / ("vmfx-names-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name :
         {"frame_0000.png", "frame_0042.png", "frame_12345.png", "frame_2147483647.png",
          "frame_01.png", "frame_00012.png", "frame_-001.png", "frame_0001.png.bak",
          "my_frame_0001.png", "frame_0003.jpg", "contact_sheet.png",
          ".frame_0007.png.vmfx-partial-abc123", "notes.txt"})
        std::ofstream(dir / name) << "x";
    RenderOutputs outputs = ListRenderOutputs(dir.string());
    std::vector<std::int64_t> numbers;
    for (const auto& f : outputs.frames)
        numbers.push_back(f.number);
    std::sort(numbers.begin(), numbers.end());
    // Numbers are sorted because directory order is unspecified.
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{0, 42, 12345, 2147483647}));
    EXPECT_EQ(fs::path(outputs.contactSheet).filename(), "contact_sheet.png");
    // Among the names that are not frames, exactly one is expected as a leftover; the contact
    // sheet is reported on its own.
    ASSERT_EQ(outputs.leftovers.size(), 1u);
    EXPECT_EQ(FramePath("out", 7), "out/frame_0007.png");
    EXPECT_EQ(FramePath("out", 2147483647), "out/frame_2147483647.png");
    fs::remove_all(dir);
}
} // namespace
