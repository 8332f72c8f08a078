/*
 * Computes the ruler's layout from zoom, scroll, clip length and current frame, and provides the
 * scroll-bar and scrub arithmetic around it. Layout turns the inputs into display numbers and
 * picks the visible range. It then chooses fine mode (whole pixels per number) or coarse mode (one
 * tick per several numbers), and fills the tick list and the pixel table that maps each ruler
 * pixel back to a number. The SetAnchor, SetHold and SetResized flags affect only the next Layout,
 * which clears them; scroll requests stay pending until a Layout finds the current number inside
 * the clip.
 */
#include "ui/Ruler.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
// Saturates a 64-bit intermediate to the int32 range, so products such as number times pixels
// cannot wrap when stored in the 32-bit results.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
// Ticks this far outside the bitmap are still produced, so labels starting left of it show.
constexpr std::int64_t kTickMargin = 100;
} // namespace

// Maps a display number to x using the mode, base_, first_, k_ and n_ of the Layout in progress,
// so Layout sets those before calling it. Fine: number first_ lies at base_ + 1 and each next one
// n_ pixels further. Coarse: every k_ numbers share one 5-pixel span, the remainder spreading
// inside it; with k_ = 22 and base_ 0, number 30 lands at 5·1 + 1 + 40/22 = 7.
std::int32_t CRuler::XOf(std::int32_t display) const {
    const std::int64_t i = display;
    if (!coarse_)
        return Clamp32(base_ + std::int64_t{n_} * (i - first_) + 1);
    return Clamp32(base_ + kCoarseTickSpacing * (i / k_) + 1 +
                   (kCoarseTickSpacing * (i % k_)) / k_);
}

std::optional<std::int32_t> CRuler::XOfDisplay(std::int32_t display) const {
    // Numbers at or past the drawn count have no x; negative ones are raised to 0 first.
    if (display >= count_)
        return std::nullopt;
    return XOf(std::max(display, 0));
}

std::optional<std::int32_t> CRuler::DisplayAtPixel(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= pixelTable_.size())
        return std::nullopt;
    return pixelTable_[static_cast<std::size_t>(index)];
}

void CRuler::Layout(const SRulerInput& in) {
    // 1. Right after a resize the geometry keeps the previous width once.
    std::int32_t width = (resized_ && previousWidth_ > 0) ? previousWidth_ : in.width;
    width = std::max(width, 2);
    previousWidth_ = width;
    const std::int32_t height = in.height;

    // 2. Everything in display numbers.
    const std::int64_t z = std::clamp(in.zoom, 0, 100);
    const std::int64_t p = std::clamp(in.scroll, 0, 100);
    // N is the clip length in display numbers (at least 1), f the current number and h how many
    // numbers fit at 20 pixels each; width 1001 gives 50 frames for h.
    const std::int64_t N = std::max<std::int32_t>(scale_.ToDisplay(std::max(in.totalFrames, 1)), 1);
    const std::int64_t f = scale_.ToDisplay(std::max(in.currentFrame, 0));
    const std::int64_t h = scale_.ToDisplay(static_cast<std::int32_t>((width - 1) / 20.0));

    // 3. Visible count and range from zoom and scroll.
    const std::int64_t c = std::max<std::int64_t>(N < h ? N : h + (N - h) * z / 100, 1);
    std::int64_t t = N * p / 100;
    std::int64_t m = t + c;
    // 4. A zoom keeps the current frame at the same share of the visible range.
    if (anchor_) {
        // Splits c around f by f's share of the clip: f = 500 of N = 1000 with c = 200 gives t =
        // 400, m = 600.
        const double share = static_cast<double>(f) / static_cast<double>(N);
        t = f - static_cast<std::int64_t>(share * static_cast<double>(c) + 0.5);
        m = f + static_cast<std::int64_t>((1.0 - share) * static_cast<double>(c) + 0.5);
    }
    // 5. Stay inside the clip.
    if (N < h) {
        t = 0;
        m = N;
    } else {
        // Pushing the range back inside drops the anchor, so the base below is computed unanchored
        // and the marker may move.
        if (t < 0) {
            t = 0;
            m = c;
            anchor_ = false;
        }
        if (m > N) {
            m = N;
            anchor_ = false;
            t = N - c;
        }
    }
    // 6. Clicking or scrubbing keeps the range of the previous paint.
    if (hold_) {
        t = first_;
        m = last_;
    }
    // first_ must be set here because XOf, called below for ticks and the marker, measures from
    // it.
    first_ = Clamp32(t);
    last_ = Clamp32(m);
    count_ = Clamp32(N);
    ticks_.clear();
    pixelTable_.clear();

    // 7, 8. Fine or coarse ticks.
    const double u = static_cast<double>(width - 1) / static_cast<double>(c);
    // u is pixels per visible number; below 5 the ruler goes coarse.
    coarse_ = u < kFineThreshold;
    const std::int64_t W = width;
    if (!coarse_) {
        const std::int64_t n = static_cast<std::int64_t>(u);
        n_ = Clamp32(n);
        k_ = 1;
        std::int64_t v = 0;
        // Anchored, the base makes XOf(f) equal the previous marker x; the t·n cap keeps number 0
        // from starting right of pixel 1.
        if (anchor_)
            v = std::min<std::int64_t>(previousMarkerX_ - (f - t) * n - 1, t * n);
        base_ = Clamp32(v);
        // A label at number 0 and then every time 100 pixels have passed.
        const std::int64_t labelEvery = (kLabelSpacing + n - 1) / n;
        // Ticks run from about 100 pixels left of the bitmap to just past its right edge, limited
        // to numbers 0..N-1.
        const std::int64_t from = std::max<std::int64_t>(0, t + (-kTickMargin - 1 - v) / n - 1);
        const std::int64_t to = std::min<std::int64_t>(N, t + (W + 1 - v) / n + 2);
        for (std::int64_t i = from; i < to; ++i)
            ticks_.push_back({XOf(Clamp32(i)), i % labelEvery == 0, Clamp32(i)});
        pixelTable_.reserve(static_cast<std::size_t>(std::max<std::int64_t>(m - t, 0) * n));
        // Each visible number gets n consecutive entries, so table index i stands for t + i / n.
        for (std::int64_t i = t; i < m; ++i)
            pixelTable_.insert(pixelTable_.end(), static_cast<std::size_t>(n), Clamp32(i));
        endX_ = Clamp32(std::min<std::int64_t>(W, (N - t) * n + 1));
    } else {
        // Coarse: spans counts the 5-pixel tick slots that fit, and k is chosen so c numbers fill
        // them with some room to spare. Width 501 with c = 2000 gives spans = 100 and k = int((20
        // + 1)·1.05) = 22.
        const std::int64_t spans = std::max<std::int64_t>((W - 1) / kCoarseTickSpacing, 1);
        const std::int64_t k = std::max<std::int64_t>(
            static_cast<std::int64_t>((static_cast<double>(c) / static_cast<double>(spans) + 1.0) *
                                      1.05),
            1);
        k_ = Clamp32(k);
        n_ = 1;
        // base_ is zeroed before the anchored XOf call below, which then returns the unshifted x
        // of f.
        base_ = 0;
        // Unanchored, the tick holding t lands at x = 1.
        std::int64_t v = -(t / k) * kCoarseTickSpacing;
        if (anchor_)
            v = std::min<std::int64_t>(0, previousMarkerX_ - XOf(Clamp32(f)));
        base_ = Clamp32(v);
        const std::int64_t ticksDrawn = (N + k - 1) / k;
        const std::int64_t labelEvery = kLabelSpacing / kCoarseTickSpacing;
        const std::int64_t from =
            std::max<std::int64_t>(0, (-kTickMargin - v) / kCoarseTickSpacing - 1);
        const std::int64_t to =
            std::min<std::int64_t>(ticksDrawn, (W - v) / kCoarseTickSpacing + 2);
        for (std::int64_t j = from; j < to; ++j)
            ticks_.push_back(
                {Clamp32(v + kCoarseTickSpacing * j + 1), j % labelEvery == 0, Clamp32(j * k)});
        // From the first multiple of k at or after t, each tick's k numbers get 5 entries sampled
        // q·k/5 apart; with k = 22 these are i, i+4, i+8, i+13, i+17.
        for (std::int64_t i = (t + k - 1) / k * k; i < m; i += k)
            for (std::int64_t q = 0; q < kCoarseTickSpacing; ++q)
                pixelTable_.push_back(Clamp32(i + q * k / kCoarseTickSpacing));
        endX_ = Clamp32(std::min<std::int64_t>(W, v + kCoarseTickSpacing * ticksDrawn +
                                                      kCoarseTickSpacing * (N % k) / k - 4));
    }

    // 9. The marker stands on the current number, or at the end when that is not drawn.
    markerX_ = f < N ? XOf(Clamp32(f)) : endX_;
    // Scroll requests are served only while f is inside the clip and otherwise stay pending. Right
    // goes to the last visible number, left to the first, handed out once by TakeScrolledPosition.
    if (f < N && (scrollRight_ || scrollLeft_)) {
        scrolledTo_ = scrollRight_ ? last_ : first_;
        scrollRight_ = scrollLeft_ = false;
    }
    // The hit rectangle covers the marker triangle DrawRuler paints: 13 pixels either side, from y
    // = 2 down to height - 15.
    markerHit_ = {markerX_ - 13, 2, markerX_ + 13, height - 15};
    previousMarkerX_ = markerX_;

    // 10.
    resized_ = hold_ = anchor_ = false;
}

std::int32_t ScrollBarMax(std::int32_t page) {
    // A page of p leaves positions 0 .. 101 - p reachable; page 100 gives 0..1, and page 0 counts
    // as 1 and gives 0..100.
    return 100 - std::max(page - 1, 0);
}

std::int32_t ScrollBarStep(ScrollCode code, std::int32_t pos, std::int32_t track, std::int32_t page,
                           std::int32_t pageStep) {
    // 64-bit so pos plus or minus a step cannot overflow before clamping; Rightmost lands on the
    // bar maximum for any page from 1 up.
    std::int64_t next = pos;
    switch (code) {
    case ScrollCode::LineLeft:
        next = std::int64_t{pos} - 1;
        break;
    case ScrollCode::LineRight:
        next = std::int64_t{pos} + 1;
        break;
    case ScrollCode::PageLeft:
        next = std::int64_t{pos} - pageStep;
        break;
    case ScrollCode::PageRight:
        next = std::int64_t{pos} + pageStep;
        break;
    case ScrollCode::Track:
        next = track;
        break;
    case ScrollCode::Leftmost:
        next = 0;
        break;
    case ScrollCode::Rightmost:
        next = 101 - std::int64_t{page};
        break;
    case ScrollCode::EndScroll:
    case ScrollCode::ThumbPosition:
        return pos;
    }
    return Clamp32(std::clamp<std::int64_t>(next, 0, std::max(ScrollBarMax(page), 0)));
}

std::int32_t ScrollAfterZoom(std::int32_t currentFrame, std::int32_t totalFrames,
                             std::int32_t zoom) {
    if (totalFrames <= 0)
        return 0;
    // The share, capped at 1, times the scroll range 100 - zoom: frame 300 of 1000 at zoom 40
    // gives 18, and zoom 100 gives 0.
    const double share = static_cast<double>(std::max(currentFrame, 0)) / totalFrames;
    return std::clamp(static_cast<std::int32_t>(std::min(share, 1.0) * (100 - zoom)), 0, 100);
}

SVerticalScroll VerticalScrollOf(std::int32_t visibleHeight, std::int32_t contentHeight) {
    // page is the visible share of the content in percent, overflow the hidden height: 200 of 500
    // gives page 40 and overflow 300; content that fits gives page 100 and no overflow.
    if (visibleHeight < contentHeight && contentHeight > 0)
        return {static_cast<std::int32_t>(static_cast<double>(visibleHeight) / contentHeight * 100),
                contentHeight - visibleHeight};
    return {100, 0};
}

std::int32_t VerticalOffsetOf(std::int32_t position, std::int32_t page, std::int32_t overflow) {
    if (page >= 100)
        return 0;
    // Scales position over the 0 .. 100 - page span onto 0 .. overflow: position 30 with page 40
    // and overflow 300 gives 150.
    return Clamp32(std::int64_t{position} * overflow / (100 - page));
}

SScrubStep ScrubStepAt(const CRuler& ruler, std::int32_t index, std::int32_t count) {
    // Inside the table the pixel picks its number; beyond an end, fewer than six gathered moves do
    // nothing, then a negative index scrolls left and any other scrolls right.
    if (auto display = ruler.DisplayAtPixel(index))
        return {SScrubStep::Kind::Pick, *display};
    if (count < kScrubMovesPerScroll)
        return {};
    return {index >= 0 ? SScrubStep::Kind::ScrollRight : SScrubStep::Kind::ScrollLeft, 0};
}
