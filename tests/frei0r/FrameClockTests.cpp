/*
 * Checks FrameClock, which turns a host's time stamp into a frame number at a given rate and, when
 * a stamp is unusable, counts on by one instead.
 */
#include "FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
using vmfx_frei0r::FrameClock;
using vmfx_frei0r::TimeUnit;

// A usable time gives time × rate rounded to the nearest frame: 0.059 s at 25 is 1.475, so frame
// 1.
TEST(FrameClock, ReadsSecondsAndMillisecondsAtTheGivenRate) {
    struct Case {
        double time;
        TimeUnit unit;
        double rate;
        std::int32_t frame;
    } const cases[] = {
        {0.0, TimeUnit::Seconds, 30, 0},
        {1.0 / 30 * 7, TimeUnit::Seconds, 30, 7},         // MLT, GStreamer
        {1000.0 / 30 * 7, TimeUnit::Milliseconds, 30, 7}, // ffmpeg
        {4.0 * 1001 / 30000 * 120, TimeUnit::Seconds, 30000.0 / 1001, 480},
        {1.0, TimeUnit::Seconds, 25, 25},
        {0.059, TimeUnit::Seconds, 25, 1}, // nearest frame
    };
    for (const Case& c : cases) {
        FrameClock clock;
        EXPECT_EQ(clock.FrameAt(c.time, c.unit, c.rate), c.frame) << c.time;
        EXPECT_FALSE(clock.LastWasCounted());
    }
}

TEST(FrameClock, CountsFramesWhenTheTimeIsNoTime) {
    // ffmpeg's time for frames it repacked: AV_NOPTS_VALUE scaled to milliseconds.
    const double garbage = -9.223372036854775808e18 / 25 * 1000;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, the infinities, negative times and 1e12 ms (3e10 frames at 30) are all counted instead
    // of read, so a fresh clock gives 0, 1, 2.
    for (double bad : {garbage, nan, inf, -inf, -0.5, 1e12}) {
        FrameClock clock;
        EXPECT_EQ(clock.FrameAt(bad, TimeUnit::Milliseconds, 30), 0) << bad;
        EXPECT_TRUE(clock.LastWasCounted());
        EXPECT_EQ(clock.FrameAt(bad, TimeUnit::Milliseconds, 30), 1) << bad;
        EXPECT_EQ(clock.FrameAt(bad, TimeUnit::Milliseconds, 30), 2) << bad;
    }
}

TEST(FrameClock, CountsOnFromTheLastRealTime) {
    FrameClock clock;
    EXPECT_EQ(clock.FrameAt(10.0, TimeUnit::Seconds, 30), 300);
    EXPECT_EQ(clock.FrameAt(std::nan(""), TimeUnit::Seconds, 30), 301);
    // A host may seek back: a real time always wins over the count.
    EXPECT_EQ(clock.FrameAt(1.0, TimeUnit::Seconds, 30), 30);
    // -1.0 is unusable, so counting resumes from frame 30, the real frame just read.
    EXPECT_EQ(clock.FrameAt(-1.0, TimeUnit::Seconds, 30), 31);
}
} // namespace
