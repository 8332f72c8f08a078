#pragma once
// The time ruler's geometry above the timeline: which display numbers are visible, where each
// one and each tick lies, which number every ruler pixel stands for, and where the
// current-position marker goes. Pure arithmetic; the panel host paints from the result.
#include "ui/TimeScale.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SRulerTick {
    std::int32_t x;
    // Long ticks carry a timecode label at (x + 3, height - 20).
    bool labelled;
    std::int32_t display;
};

struct SRulerRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(std::int32_t x, std::int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
};

// What one ruler paint needs from outside.
struct SRulerInput {
    // Bitmap size: ruler strip width - 20 and height - 4.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Zoom bar 0..100 (100 shows the whole clip) and the timeline's horizontal scroll 0..100.
    std::int32_t zoom = 100;
    std::int32_t scroll = 0;
    // Clip length in frames and the current frame.
    std::int32_t totalFrames = 1;
    std::int32_t currentFrame = 0;
};

class CRuler {
public:
    // Frames shown at zoom 0 get this many pixels each.
    static constexpr std::int32_t kPixelsPerFrameAtZoom0 = 20;
    // Coarse mode draws one tick every this many pixels.
    static constexpr std::int32_t kCoarseTickSpacing = 5;
    // Fine mode below this many pixels per display number turns coarse.
    static constexpr double kFineThreshold = 5.0;
    // A label at least this far from the previous one.
    static constexpr std::int32_t kLabelSpacing = 100;

    void SetTimeScale(const CTimeScale& scale) { scale_ = scale; }
    const CTimeScale& TimeScale() const { return scale_; }

    // Requests that shape the next Layout.
    void SetAnchor() { anchor_ = true; } // zoom changed: keep the current frame in place
    void SetHold() { hold_ = true; }     // clicking or scrubbing: keep the visible range
    void SetResized() { resized_ = true; }
    void RequestScrollRight() { scrollRight_ = true; }
    void RequestScrollLeft() { scrollLeft_ = true; }
    bool Anchored() const { return anchor_; }
    bool Held() const { return hold_; }

    // Recomputes everything for one paint; clears the resize, hold and anchor flags.
    void Layout(const SRulerInput& in);

    // Results of the last Layout.
    bool Coarse() const { return coarse_; }
    // Display numbers per coarse tick (1 in fine mode).
    std::int32_t TickStep() const { return k_; }
    // Pixels per display number in fine mode.
    std::int32_t PixelsPerNumber() const { return n_; }
    std::int32_t FirstVisible() const { return first_; }
    std::int32_t LastVisible() const { return last_; }
    // Display numbers drawn: 0 .. DrawnCount() - 1.
    std::int32_t DrawnCount() const { return count_; }
    std::int32_t EndX() const { return endX_; }
    std::int32_t MarkerX() const { return markerX_; }
    const SRulerRect& MarkerHitRect() const { return markerHit_; }
    const std::vector<SRulerTick>& Ticks() const { return ticks_; }
    const std::vector<std::int32_t>& PixelTable() const { return pixelTable_; }
    // Display number of a ruler pixel, or nothing outside the table.
    std::optional<std::int32_t> DisplayAtPixel(std::int32_t index) const;
    // x of a drawn display number (the frame-to-x map); nothing when it is not drawn. A
    // number below 0 maps to the first entry at or after it, number 0.
    std::optional<std::int32_t> XOfDisplay(std::int32_t display) const;
    // x of a frame's display number, the way keys are placed.
    std::optional<std::int32_t> XOfFrame(std::int32_t frame) const {
        return XOfDisplay(scale_.ToDisplay(frame));
    }
    // A pending scroll request moved the current position: the display number to go to.
    std::optional<std::int32_t> TakeScrolledPosition() {
        auto p = scrolledTo_;
        scrolledTo_.reset();
        return p;
    }

private:
    std::int32_t XOf(std::int32_t display) const;

    CTimeScale scale_;
    bool anchor_ = false, hold_ = false, resized_ = false;
    bool scrollRight_ = false, scrollLeft_ = false;
    std::int32_t previousWidth_ = 0;
    std::int32_t previousMarkerX_ = 0;

    bool coarse_ = false;
    std::int32_t k_ = 1, n_ = 1, base_ = 0;
    std::int32_t first_ = 0, last_ = 0, count_ = 0;
    std::int32_t endX_ = 0, markerX_ = 0;
    SRulerRect markerHit_;
    std::vector<SRulerTick> ticks_;
    std::vector<std::int32_t> pixelTable_;
    std::optional<std::int32_t> scrolledTo_;
};

// Scroll-bar codes, as the window layer maps Qt's slider actions.
enum class ScrollCode {
    LineLeft,
    LineRight,
    PageLeft,
    PageRight,
    Track,
    Leftmost,
    Rightmost,
    EndScroll,
    ThumbPosition
};

// New position of a 0..100 scroll bar with the given page after a scroll code; pageStep is
// 16 for the horizontal bars and 10 for the vertical one. The result stays within the bar's
// reachable range 0 .. 100 - max(page - 1, 0). EndScroll and ThumbPosition keep pos.
std::int32_t ScrollBarStep(ScrollCode code, std::int32_t pos, std::int32_t track, std::int32_t page,
                           std::int32_t pageStep);
std::int32_t ScrollBarMax(std::int32_t page);

// The timeline's horizontal scroll position after the zoom bar moved to zoom.
std::int32_t ScrollAfterZoom(std::int32_t currentFrame, std::int32_t totalFrames,
                             std::int32_t zoom);

// The timeline's vertical scroll page and overflow for a visible height and a content height.
struct SVerticalScroll {
    std::int32_t page;
    std::int32_t overflow;
};
SVerticalScroll VerticalScrollOf(std::int32_t visibleHeight, std::int32_t contentHeight);
// Pixel offset of the content for a vertical scroll position.
std::int32_t VerticalOffsetOf(std::int32_t position, std::int32_t page, std::int32_t overflow);

// What scrubbing the ruler at pixel index does (the count is mouse moves since the last
// automatic scroll): inside the pixel table it picks that display number; beyond an end it
// scrolls the view one step, but only once six moves have gathered.
struct SScrubStep {
    enum class Kind { None, Pick, ScrollRight, ScrollLeft } kind = Kind::None;
    std::int32_t display = 0;
};
inline constexpr std::int32_t kScrubMovesPerScroll = 6;
SScrubStep ScrubStepAt(const CRuler& ruler, std::int32_t index, std::int32_t count);
