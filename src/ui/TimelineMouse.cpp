/*
 * Turns button, move and release events into changes of the record's key selection and key times,
 * using the marks of the last paint for hits and the ruler for the pointer's frame. ButtonDown
 * records the press point, Move chooses between dragging, band selection and picking, and ButtonUp
 * applies a band and resets all state.
 */
#include "ui/TimelineMouse.h"

#include "ui/KeySelection.h"

#include <algorithm>

void CTimelineMouse::ClearSelection() {
    layers_.ClearKeySelection();
}

bool CTimelineMouse::SelectAt(STimelinePoint point, bool busy) {
    if (busy)
        return false;
    bool any = false;
    // A key has marks on its parameter, effect and layer rows, so a point on a summary row can
    // select keys of several parameters at once.
    for (CKeyRef key : marks_.KeysAt(point.x, point.y)) {
        key.SetSelected(true);
        any = true;
    }
    return any;
}

void CTimelineMouse::ButtonDown(STimelinePoint point, bool ctrl, bool busy) {
    dragged_ = false;
    if (CKeyRef hit = marks_.HitTest(point.x, point.y)) {
        const bool anySelected = AnyKeySelected(layers_);
        // Pressing a selected key may start dragging the whole selection.
        if (anySelected && hit.Selected()) {
            start_ = point;
            return;
        }
        // Ctrl adds an unselected key to an existing selection; otherwise the keys under the point
        // replace the selection.
        if (anySelected && ctrl) {
            if (!busy)
                hit.SetSelected(true);
            start_ = point;
            return;
        }
        ClearSelection();
        SelectAt(point, busy);
    } else if (!ctrl) {
        ClearSelection();
    }
    start_ = point;
}

bool CTimelineMouse::Move(STimelinePoint point, bool ctrl, bool busy) {
    if (band_) {
        end_ = point;
        return true;
    }
    if (dragKey_ && !ctrl) {
        // A pointer beyond the drawn frames gives no display number, so there is no drag step and
        // no repaint.
        const auto display = ruler_.DisplayAtPixel(point.x);
        if (!display)
            return false;
        const std::int32_t target = ruler_.TimeScale().ToFrame(*display);
        dragged_ = DragSelectedKeys(layers_, dragKey_, target) || dragged_;
        return true;
    }
    if (AnyKeySelected(layers_)) {
        if (!ctrl) {
            const CKeyRef hit = marks_.HitTest(point.x, point.y);
            // Without Ctrl, the first move only arms dragging when it is over a selected key, and
            // it returns false because no band starts.
            dragKey_ = (hit && hit.Selected()) ? hit : CKeyRef();
        } else {
            band_ = true;
            end_ = point;
        }
        return band_;
    }
    ClearSelection();
    if (SelectAt(point, busy)) {
        if (!ctrl)
            dragKey_ = *SelectedKeys(layers_).begin();
        return true;
    }
    if (PressPending()) {
        band_ = true;
        end_ = point;
        return true;
    }
    return false;
}

CTimelineMouse::Release CTimelineMouse::ButtonUp(STimelinePoint point, bool ctrl, bool busy) {
    if (band_) {
        if (!ctrl)
            ClearSelection();
        // Without Ctrl the band replaces the selection, and with Ctrl it adds to it; while busy
        // the selection is still cleared, but nothing is added.
        if (!busy)
            for (CKeyRef key : marks_.KeysIn(Normalised(start_, point)))
                key.SetSelected(true);
    }
    const bool dragged = dragKey_ && dragged_;
    dragKey_ = CKeyRef();
    band_ = false;
    dragged_ = false;
    start_ = {};
    return dragged ? Release::Commit : Release::Notify;
}

SRulerRect CTimelineMouse::Normalised(STimelinePoint a, STimelinePoint b) {
    SRulerRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // A band without movement, say from (10, 5) to (10, 5), becomes {10, 5, 11, 6}, so the strict
    // overlap test of KeysIn can still meet marks there.
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    return r;
}

SRulerRect CTimelineMouse::BandRect() const {
    return Normalised(start_, end_);
}
