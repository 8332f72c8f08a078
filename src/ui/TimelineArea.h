#pragma once
// The time side of the edit area: the ruler strip with its zoom bar, the timeline panel below
// it and the current-position label, with the position, zoom and scrubbing arithmetic they
// share. The panel host owns one and places the widgets.
#include "ui/Ruler.h"
#include "ui/RulerPainter.h"
#include "ui/TimeLineDialog.h"

#include <climits>
#include <cstdint>
#include <optional>

class QLabel;
class QScrollBar;

namespace ui {
class CTimelineArea {
public:
    // rulerStrip, zoomBar and positionLabel belong to the window; the timeline panel is made
    // here as a child of parent.
    CTimelineArea(ITimelineOwner* owner, SLayerList* layers, QWidget* parent, QWidget* rulerStrip,
                  QScrollBar* zoomBar, QLabel* positionLabel);
    ~CTimelineArea();
    CTimelineArea(const CTimelineArea&) = delete;
    CTimelineArea& operator=(const CTimelineArea&) = delete;

    void SetClip(std::int32_t totalFrames, double frameRate, bool dropFrame);
    CTimeLineDialog* Timeline() const { return timeline_; }
    CRuler& Ruler() { return ruler_; }
    QWidget* RulerStrip() const { return strip_; }

    // The current frame (INT_MIN until first set): label, ruler and timeline follow. False
    // when the frame was already current.
    bool SetCurrentFrame(std::int32_t frame);
    std::int32_t CurrentFrame() const { return current_; }
    // A display number picked on the ruler becomes the current frame; its timecode shows.
    // Ignored at or beyond the clip's display length. The caller repaints.
    bool SetCurrentFromRuler(std::int32_t display);

    // Paints the ruler and then the timeline (the marker, end and scroll follow).
    void Repaint();
    // The zoom bar's slider action.
    void OnZoomAction(int action);
    int Zoom() const { return zoom_; }

    // Ruler-strip mouse handling, x in the strip's coordinates. True when x, y lies on the
    // marker's triangle.
    bool OnMarker(int x, int y) const;
    // A click on the ruler off the marker: the position jumps to the pixel's number and the
    // view holds still. True when the position moved.
    bool ClickAt(int x);
    // One scrub move with the count of moves since the last automatic scroll (reset to 0 when
    // this scrolled). True when the position moved.
    bool ScrubAt(int x, std::int32_t& count);

private:
    void ShowPosition(const std::string& text);

    ITimelineOwner* owner_;
    QWidget* strip_;
    QScrollBar* zoomBar_;
    QLabel* position_;
    CRuler ruler_;
    CTimeLineDialog* timeline_;
    CRulerPainter* painter_;
    std::int32_t totalFrames_ = 1;
    std::int32_t current_ = INT_MIN;
    int zoom_ = 100;
};
} // namespace ui
