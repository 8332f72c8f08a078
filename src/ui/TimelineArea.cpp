/*
 * Ties the ruler, its painter, the timeline panel, the zoom bar and the position label to one
 * current frame and one zoom. Every repaint goes through the painter. It reads zoom, scroll, clip
 * length and current frame from the area, and after drawing the ruler it hands the marker and end
 * pixels to the timeline and paints it, so the timeline always follows the ruler. A scroll made
 * while painting can move the current frame afterwards.
 */
#include "ui/TimelineArea.h"

#include <QLabel>
#include <QScrollBar>

namespace ui {
namespace {
ScrollCode ZoomCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollCode::LineLeft;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollCode::LineRight;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollCode::PageLeft;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollCode::PageRight;
    case QAbstractSlider::SliderToMinimum:
        return ScrollCode::Leftmost;
    case QAbstractSlider::SliderToMaximum:
        return ScrollCode::Rightmost;
    case QAbstractSlider::SliderMove:
        return ScrollCode::Track;
    default:
        // Any other action counts as the end of a scroll.
        return ScrollCode::EndScroll;
    }
}
} // namespace

CTimelineArea::CTimelineArea(ITimelineOwner* owner, SLayerList* layers, QWidget* parent,
                             QWidget* rulerStrip, QScrollBar* zoomBar, QLabel* positionLabel)
    : owner_(owner), strip_(rulerStrip), zoomBar_(zoomBar), position_(positionLabel),
      timeline_(new CTimeLineDialog(owner, layers, &ruler_, parent)) {
    painter_ = new CRulerPainter(
        strip_, &ruler_,
        [this] {
            SRulerInput in;
            in.zoom = zoom_;
            in.scroll = timeline_->HorizontalScroll();
            in.totalFrames = totalFrames_;
            in.currentFrame = current_;
            return in;
        },
        [this](int markerX, int endX) {
            timeline_->SetMarker(markerX, endX);
            timeline_->PaintTimeline();
        });
    if (zoomBar_) {
        zoomBar_->setRange(0, 100);
        zoomBar_->setPageStep(16);
        zoomBar_->setValue(zoom_);
        // The timeline is the connection's context, so the slot stops firing once the timeline is
        // deleted.
        QObject::connect(zoomBar_, &QScrollBar::actionTriggered, timeline_,
                         [this](int action) { OnZoomAction(action); });
    }
}

// The timeline and the painter point at this area's ruler and at the window's record: they go
// with the area, before the window's own members.
CTimelineArea::~CTimelineArea() {
    delete painter_;
    delete timeline_;
}

void CTimelineArea::SetClip(std::int32_t totalFrames, double frameRate, bool dropFrame) {
    // A length of 0 or less is kept as 1 frame; nothing repaints here.
    totalFrames_ = std::max(totalFrames, 1);
    ruler_.SetTimeScale(CTimeScale(frameRate, dropFrame));
}

void CTimelineArea::ShowPosition(const std::string& text) {
    if (position_)
        position_->setText(QString::fromStdString(text));
}

bool CTimelineArea::SetCurrentFrame(std::int32_t frame) {
    // current_ starts at INT_MIN, so the first real frame always counts as a change.
    if (frame == current_)
        return false;
    current_ = frame;
    ShowPosition(ruler_.TimeScale().PositionLabel(frame));
    Repaint();
    return true;
}

bool CTimelineArea::SetCurrentFromRuler(std::int32_t display) {
    // At 60 fps with 100 frames the display length is 50: display 49 becomes frame 98, and display
    // 50 is refused.
    if (display >= ruler_.TimeScale().ToDisplay(totalFrames_))
        return false;
    current_ = ruler_.TimeScale().ToFrame(display);
    ShowPosition(ruler_.TimeScale().PositionLabelOfDisplay(display));
    return true;
}

void CTimelineArea::Repaint() {
    painter_->Paint();
    // A scrub beyond an end moved the position with the view.
    if (auto display = ruler_.TakeScrolledPosition())
        SetCurrentFromRuler(*display);
}

void CTimelineArea::OnZoomAction(int action) {
    const int next = ScrollBarStep(ZoomCodeOf(action), zoom_, zoomBar_->sliderPosition(), 0, 16);
    zoomBar_->setSliderPosition(next);
    // An unchanged zoom repaints only when the drag ends.
    if (next == zoom_) {
        if (ZoomCodeOf(action) == ScrollCode::EndScroll)
            Repaint();
        return;
    }
    zoom_ = next;
    zoomBar_->setValue(next);
    timeline_->SetHorizontalPage(zoom_);
    // The new zoom becomes the timeline's horizontal page, and the scroll is recomputed around the
    // current frame before the ruler anchors and repaints.
    timeline_->SetHorizontalScroll(ScrollAfterZoom(current_, totalFrames_, zoom_));
    ruler_.SetAnchor();
    Repaint();
}

bool CTimelineArea::OnMarker(int x, int y) const {
    // Strip coordinates are shifted by the painter's offset into the ruler's own coordinates.
    const QPoint at = QPoint(x, y) - CRulerPainter::Offset();
    return ruler_.MarkerHitRect().Contains(at.x(), at.y());
}

bool CTimelineArea::ClickAt(int x) {
    const auto display = ruler_.DisplayAtPixel(x - CRulerPainter::Offset().x());
    if (!display)
        return false;
    const bool moved = SetCurrentFromRuler(*display);
    // The hold and the repaint also happen when the position did not change.
    ruler_.SetHold();
    Repaint();
    return moved;
}

bool CTimelineArea::ScrubAt(int x, std::int32_t& count) {
    const SScrubStep step = ScrubStepAt(ruler_, x - CRulerPainter::Offset().x(), count);
    switch (step.kind) {
    case SScrubStep::Kind::Pick: {
        const bool moved = SetCurrentFromRuler(step.display);
        ruler_.SetHold();
        Repaint();
        return moved;
    }
    case SScrubStep::Kind::ScrollRight:
    case SScrubStep::Kind::ScrollLeft: {
        const bool right = step.kind == SScrubStep::Kind::ScrollRight;
        if (right)
            ruler_.RequestScrollRight();
        else
            ruler_.RequestScrollLeft();
        // The scroll steps one unit. The repaint may then move current_ through
        // TakeScrolledPosition, which is why the frame is compared before and after.
        timeline_->SetHorizontalScroll(timeline_->HorizontalScroll() + (right ? 1 : -1));
        const std::int32_t before = current_;
        Repaint();
        count = 0;
        return current_ != before;
    }
    case SScrubStep::Kind::None:
        return false;
    }
    return false;
}
} // namespace ui
