#pragma once
// The timeline's mouse handling without the widget: click and Ctrl+click selection, rubber-band
// selection and dragging the selected keys in time, on the marks of the last paint.
#include "model/LayerList.h"
#include "ui/KeyRef.h"
#include "ui/Ruler.h"
#include "ui/TimelineRows.h"

#include <cstdint>

struct STimelinePoint {
    std::int32_t x = -1, y = -1;
};

class CTimelineMouse {
public:
    enum class Release {
        // Keys were dragged: record a history entry and notify.
        Commit,
        // Only the selection changed: notify the host without a history entry.
        Notify,
    };

    // marks: the map of the last paint; ruler: its pixel table converts pointer x to frames.
    CTimelineMouse(SLayerList& layers, const CKeyMarkMap& marks, const CRuler& ruler)
        : layers_(layers), marks_(marks), ruler_(ruler) {}

    // While busy (a command is rebuilding) keys are never added to the selection.
    void ButtonDown(STimelinePoint point, bool ctrl, bool busy);
    // A move with the button held. True when the view must repaint.
    bool Move(STimelinePoint point, bool ctrl, bool busy);
    Release ButtonUp(STimelinePoint point, bool ctrl, bool busy);

    // Clears the selection of the record (losing the focus, Ctrl+Z and the like).
    void ClearSelection();

    bool BandActive() const { return band_; }
    // The band's rectangle, normalised, while it is active.
    SRulerRect BandRect() const;
    CKeyRef DragKey() const { return dragKey_; }
    bool PressPending() const { return start_.x != -1 || start_.y != -1; }

private:
    // Selects every key whose mark is under the point; false when there was none.
    bool SelectAt(STimelinePoint point, bool busy);
    static SRulerRect Normalised(STimelinePoint a, STimelinePoint b);

    SLayerList& layers_;
    const CKeyMarkMap& marks_;
    const CRuler& ruler_;
    CKeyRef dragKey_;
    bool band_ = false;
    bool dragged_ = false;
    STimelinePoint start_;
    STimelinePoint end_;
};
