// The ruler's arithmetic: display numbers and timecode, fine and coarse modes, zoom and scroll,
// scrubbing and the scroll bars.
#include "ui/Ruler.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
// Builds a layout input with a fixed height of 31; scroll and current frame default to 0.
SRulerInput Input(std::int32_t width, std::int32_t total, std::int32_t zoom,
                  std::int32_t scroll = 0, std::int32_t current = 0) {
    SRulerInput in;
    in.width = width;
    in.height = 31;
    in.totalFrames = total;
    in.zoom = zoom;
    in.scroll = scroll;
    in.currentFrame = current;
    return in;
}

TEST(TimeScale, DisplayNumbersAndLabels) {
    struct Case {
        double rate;
        bool drop;
        std::int32_t frame;
        std::int32_t display;
        const char* label;
    };
    // In drop-frame 29.97, minute 1 skips labels 0 and 1, so frame 1800 shows as 1802. By frame
    // 17982 nine such minutes have skipped 18, giving 18000. At 60 fps the halved scale turns
    // frame 121 into 60, and 59.94 drop gives 3600, then 1800, then 1802.
    const Case cases[] = {
        {30000.0 / 1001.0, true, 1799, 1799, "  Cur 00:00:59;29"},
        {30000.0 / 1001.0, true, 1800, 1802, "  Cur 00:01:00;02"},
        // Every tenth minute keeps its labels 0 and 1.
        {30000.0 / 1001.0, true, 17982, 18000, "  Cur 00:10:00;00"},
        {30000.0 / 1001.0, true, 17983, 18001, "  Cur 00:10:00;01"},
        {30.0, false, 1800, 1800, "  Cur 00:01:00;00"},
        {25.0, false, 90061 * 25 + 3, 90061 * 25 + 3, "  Cur 01:01:01;03"},
        // Above 30 one display number covers two frames, at half the rate.
        {60.0, false, 121, 60, "  Cur 00:00:02;00"},
        {60000.0 / 1001.0, true, 3600, 1802, "  Cur 00:01:00;02"},
        // Film rates count as 24.
        {24000.0 / 1001.0, false, 24, 24, "  Cur 00:00:01;00"},
    };
    for (const Case& c : cases) {
        const CTimeScale scale(c.rate, c.drop);
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(scale.ToDisplay(c.frame), c.display);
        EXPECT_EQ(scale.PositionLabel(c.frame), c.label);
        // A halved display number maps back to the even frame of its pair: 121 becomes 60 and
        // returns as 120.
        const std::int32_t back = scale.Halved() ? c.frame / 2 * 2 : c.frame;
        EXPECT_EQ(scale.ToFrame(c.display), back);
    }
    EXPECT_EQ(CTimeScale(30000.0 / 1001.0, true).Timecode(1802), "00:01:00;02");
    EXPECT_EQ(CTimeScale(24000.0 / 1001.0, false).FrameRate(), 24.0);
}

TEST(TimeScale, OddRatesAndFramesStayDefined) {
    // Zero, negative, tiny, huge and NaN rates must still give a display rate of at least 1.
    // Extreme frames must give a non-negative frame back and a non-empty label. The ToDisplay
    // result is ignored; it only has to return.
    for (double rate : {0.0, -5.0, 1e-9, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        const CTimeScale scale(rate, true);
        EXPECT_GE(scale.DisplayRateRounded(), 1);
        for (std::int32_t frame : {INT_MIN, -1, 0, 1, INT_MAX}) {
            (void)scale.ToDisplay(frame);
            EXPECT_GE(scale.ToFrame(frame), 0);
            EXPECT_FALSE(scale.PositionLabel(frame).empty());
        }
    }
}

// At zoom 100 the whole clip fits in 301 pixels. The last visible value equals the total, which
// itself has no x position.
TEST(Ruler, ZoomHundredShowsTheWholeClip) {
    for (std::int32_t total : {1, 10, 15, 100, 600, 5000, 5184000}) {
        SCOPED_TRACE(total);
        CRuler ruler;
        ruler.SetTimeScale(CTimeScale(30.0, false));
        ruler.Layout(Input(301, total, 100));
        EXPECT_EQ(ruler.FirstVisible(), 0);
        EXPECT_EQ(ruler.LastVisible(), total);
        EXPECT_LE(*ruler.XOfDisplay(total - 1), 301);
        EXPECT_LE(ruler.EndX(), 301);
        EXPECT_FALSE(ruler.XOfDisplay(total).has_value());
    }
}

TEST(Ruler, ZoomZeroGivesTwentyPixelsPerFrameInFineMode) {
    CRuler ruler;
    ruler.SetTimeScale(CTimeScale(30.0, false));
    ruler.Layout(Input(301, 600, 0));
    EXPECT_FALSE(ruler.Coarse());
    EXPECT_EQ(ruler.PixelsPerNumber(), 20);
    EXPECT_EQ(ruler.LastVisible() - ruler.FirstVisible(), 15);
    EXPECT_EQ(*ruler.XOfDisplay(0), 1);
    EXPECT_EQ(*ruler.XOfDisplay(3) - *ruler.XOfDisplay(2), 20);
    // The first column holds no number, since display 0 starts at x 1, so 301 pixels leave a
    // 300-entry table. At 20 pixels per number that spans 15 numbers, and pixel 20 begins number
    // 1.
    ASSERT_EQ(ruler.PixelTable().size(), 300u);
    EXPECT_EQ(*ruler.DisplayAtPixel(0), 0);
    EXPECT_EQ(*ruler.DisplayAtPixel(19), 0);
    EXPECT_EQ(*ruler.DisplayAtPixel(20), 1);
    EXPECT_FALSE(ruler.DisplayAtPixel(300).has_value());
    // A label at 0 and then every five numbers (100 pixels).
    for (const SRulerTick& tick : ruler.Ticks())
        EXPECT_EQ(tick.labelled, tick.display % 5 == 0) << tick.display;
    // Scrolled half-way the view starts at display number 300.
    ruler.Layout(Input(301, 600, 0, 50));
    EXPECT_EQ(ruler.FirstVisible(), 300);
    EXPECT_EQ(*ruler.XOfDisplay(300), 1);
}

// The step of 11 numbers per tick at 5 pixels apart puts 54 ticks over 594 numbers, ending at x 1
// + 270. Number 599 lies 5 numbers into the next tick, 5 × 5 / 11 = 2 pixels, giving 273, which is
// also the end and the marker, since 599 is current.
TEST(Ruler, SixHundredFramesInThreeHundredPixelsAreCoarseWithElevenPerTick) {
    CRuler ruler;
    ruler.SetTimeScale(CTimeScale(30.0, false));
    ruler.Layout(Input(300, 600, 100, 0, 599));
    EXPECT_TRUE(ruler.Coarse());
    EXPECT_EQ(ruler.TickStep(), 11);
    // Ticks 5 pixels apart, a label every twenty ticks.
    const auto& ticks = ruler.Ticks();
    ASSERT_GE(ticks.size(), 55u);
    EXPECT_EQ(ticks[0].x, 1);
    EXPECT_EQ(ticks[1].x, 6);
    EXPECT_EQ(ticks[1].display, 11);
    EXPECT_TRUE(ticks[0].labelled);
    EXPECT_FALSE(ticks[19].labelled);
    EXPECT_TRUE(ticks[20].labelled);
    // Numbers between ticks share the five pixels: 599 = 54 * 11 + 5.
    EXPECT_EQ(*ruler.XOfDisplay(599), 1 + 270 + 2);
    EXPECT_EQ(ruler.EndX(), 273);
    EXPECT_EQ(ruler.MarkerX(), 273);
    // Five table entries per tick, spread over its numbers.
    EXPECT_EQ(ruler.PixelTable()[5], 11);
    // Table entry 7 is 2 pixels into tick 1, so it holds 11 + 2 × 11 / 5 = 11 + 4.
    EXPECT_EQ(ruler.PixelTable()[7], 11 + 4);
}

TEST(Ruler, ZoomAnchorKeepsTheCurrentFrameUnderTheMarker) {
    CRuler ruler;
    ruler.SetTimeScale(CTimeScale(30.0, false));
    ruler.Layout(Input(301, 600, 100, 0, 300));
    const std::int32_t before = ruler.MarkerX();
    ruler.SetAnchor();
    // With the anchor set, the next layout picks the scroll that keeps frame 300 at the same x,
    // and that one layout clears the anchor.
    ruler.Layout(Input(301, 600, 0, 0, 300));
    EXPECT_FALSE(ruler.Coarse());
    EXPECT_EQ(ruler.MarkerX(), before);
    EXPECT_EQ(*ruler.XOfFrame(300), before);
    EXPECT_FALSE(ruler.Anchored());
    // Zooming out again keeps it too (coarse base never above 0).
    ruler.SetAnchor();
    ruler.Layout(Input(301, 600, 60, 0, 300));
    EXPECT_EQ(ruler.MarkerX(), before);
}

TEST(Ruler, HoldKeepsTheVisibleRangeAndScrollRequestsMoveThePosition) {
    CRuler ruler;
    ruler.SetTimeScale(CTimeScale(30.0, false));
    ruler.Layout(Input(301, 600, 0, 10, 70));
    const std::int32_t first = ruler.FirstVisible();
    ruler.SetHold();
    // The hold ignores the scroll change from 10 to 40 for one layout and is then cleared.
    ruler.Layout(Input(301, 600, 0, 40, 70));
    EXPECT_EQ(ruler.FirstVisible(), first);
    EXPECT_FALSE(ruler.Held());
    ruler.RequestScrollRight();
    ruler.Layout(Input(301, 600, 0, 11, 70));
    // A pending scroll-right reports the new last visible number once; a second take returns
    // nothing.
    EXPECT_EQ(ruler.TakeScrolledPosition(), ruler.LastVisible());
    EXPECT_FALSE(ruler.TakeScrolledPosition().has_value());
}

TEST(Ruler, ScrubPicksInsideAndScrollsBeyondAnEndOnlyAfterSixMoves) {
    CRuler ruler;
    ruler.SetTimeScale(CTimeScale(30.0, false));
    ruler.Layout(Input(301, 600, 0));
    // x 45 falls within the third 20-pixel number, display 2. Beyond either edge, the second
    // argument counts moves: five do nothing and the sixth scrolls.
    const SScrubStep inside = ScrubStepAt(ruler, 45, 0);
    EXPECT_EQ(inside.kind, SScrubStep::Kind::Pick);
    EXPECT_EQ(inside.display, 2);
    EXPECT_EQ(ScrubStepAt(ruler, 400, 5).kind, SScrubStep::Kind::None);
    EXPECT_EQ(ScrubStepAt(ruler, 400, 6).kind, SScrubStep::Kind::ScrollRight);
    EXPECT_EQ(ScrubStepAt(ruler, -3, 5).kind, SScrubStep::Kind::None);
    EXPECT_EQ(ScrubStepAt(ruler, -3, 6).kind, SScrubStep::Kind::ScrollLeft);
}

TEST(Ruler, OddInputsGiveAUsableLayout) {
    struct Case {
        std::int32_t width, total, zoom, scroll, current;
    };
    // Zero or one pixel of width, an empty clip, INT_MAX totals and frames, and negative current
    // frames, all under drop and non-drop 59.94 with an anchor pending. Each must give an ordered
    // range, a pixel table no wider than the width (at least 2) plus 5, and a bounded tick count.
    const Case cases[] = {{0, 100, 100, 0, 0},
                          {1, 0, 0, 0, -5},
                          {301, INT_MAX, 0, 100, INT_MAX},
                          {301, 1, 50, 300, INT_MIN},
                          {5000, 5184000, 37, 99, 4000000}};
    for (const Case& c : cases) {
        for (bool drop : {false, true}) {
            CRuler ruler;
            ruler.SetTimeScale(CTimeScale(60000.0 / 1001.0, drop));
            ruler.SetAnchor();
            ruler.Layout(Input(c.width, c.total, c.zoom, c.scroll, c.current));
            EXPECT_LE(ruler.FirstVisible(), ruler.LastVisible());
            EXPECT_LE(ruler.PixelTable().size(),
                      static_cast<std::size_t>(std::max(c.width, 2)) + 5);
            EXPECT_LT(ruler.Ticks().size(), 5000u);
        }
    }
}

TEST(ScrollBars, StepsAndLimits) {
    struct Case {
        ScrollCode code;
        std::int32_t pos, track, page, pageStep, expected;
    };
    // The results fit a range from 0 to 101 minus the page, capped at 100. Page 20 stops at 81,
    // page 100 at 1, and page 0 at 100. Track takes the track value, while EndScroll and
    // ThumbPosition keep the position.
    const Case cases[] = {
        {ScrollCode::LineRight, 10, 0, 20, 16, 11},      {ScrollCode::LineLeft, 0, 0, 20, 16, 0},
        {ScrollCode::PageRight, 70, 0, 20, 16, 81},      {ScrollCode::PageLeft, 10, 0, 20, 16, 0},
        {ScrollCode::Track, 10, 55, 20, 16, 55},         {ScrollCode::Rightmost, 10, 0, 20, 16, 81},
        {ScrollCode::Leftmost, 10, 0, 20, 16, 0},        {ScrollCode::EndScroll, 10, 0, 20, 16, 10},
        {ScrollCode::ThumbPosition, 10, 90, 20, 16, 10}, {ScrollCode::PageRight, 95, 0, 0, 10, 100},
        {ScrollCode::PageRight, 0, 0, 100, 10, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollBarStep(c.code, c.pos, c.track, c.page, c.pageStep), c.expected)
            << static_cast<int>(c.code) << " from " << c.pos;
    EXPECT_EQ(ScrollAfterZoom(300, 600, 40), 30);
    EXPECT_EQ(ScrollAfterZoom(5, 0, 40), 0);
    // 200 pixels shown of 400 gives a page of 50 percent and 200 hidden. A position of 25 on that
    // bar yields 25 / 50 of the hidden 200, that is 100. Content that fits gives a full page and
    // no offset.
    const SVerticalScroll v = VerticalScrollOf(200, 400);
    EXPECT_EQ(v.page, 50);
    EXPECT_EQ(v.overflow, 200);
    EXPECT_EQ(VerticalOffsetOf(25, 50, 200), 100);
    EXPECT_EQ(VerticalScrollOf(400, 300).page, 100);
    EXPECT_EQ(VerticalOffsetOf(25, 100, 0), 0);
}
} // namespace
