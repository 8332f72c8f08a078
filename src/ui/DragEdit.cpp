/*
 * Implements the drag edit's mouse handling. A left press reads the start value; if the edit lacks
 * focus, the press takes focus, selects all and grabs the mouse. Moves with only the left button
 * held call DragTo once the pointer leaves the dead band, and the release ends the grab. Focus
 * changes are reported after the base handling.
 */
#include "ui/DragEdit.h"

#include <QMouseEvent>

namespace ui {
CDragEdit::CDragEdit(QWidget* parent) : QLineEdit(parent) {
    setCursor(Qt::IBeamCursor);
}

void CDragEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The start value is read on every left press, so each drag begins from the text shown at
        // that moment.
        ReadStart();
        if (!hasFocus()) {
            // The first press selects everything and starts a drag instead of placing a caret.
            setFocus(Qt::MouseFocusReason);
            selectAll();
            capturing_ = true;
            grabMouse();
            event->accept();
            return;
        }
    }
    // A press on an already focused edit reaches QLineEdit and places the caret normally.
    QLineEdit::mousePressEvent(event);
}

void CDragEdit::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::LeftButton && hasFocus()) {
        BeforeDragStep();
        const int y = event->position().toPoint().y();
        // With kDragDeadBand = 50 and a 20-pixel edit, values change only at y > 70 or y < -50.
        // Moves inside the band are still consumed, so QLineEdit never extends a selection while
        // the left button drags.
        if (y > height() + kDragDeadBand || y < -kDragDeadBand)
            DragTo(y);
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void CDragEdit::mouseReleaseEvent(QMouseEvent* event) {
    // Only a press that took the focus grabbed the mouse, so only that press's release lets it go;
    // other releases reach QLineEdit.
    if (capturing_) {
        capturing_ = false;
        releaseMouse();
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CDragEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    emit FocusEntered();
}

void CDragEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    emit FocusLeft();
}
} // namespace ui
