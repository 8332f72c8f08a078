#pragma once
// Base of the number edits that change their value when dragged: press to take the focus with
// all text selected, then drag more than 50 pixels above or below the edit to move the value
// (up raises it). Reports focus changes, which the windows use as kill-focus notifications.
#include <QLineEdit>

namespace ui {
class CDragEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CDragEdit(QWidget* parent = nullptr);

    // Distance outside the edit's top or bottom edge before a drag changes the value.
    static constexpr int kDragDeadBand = 50;

signals:
    void FocusEntered();
    void FocusLeft();

protected:
    // Reads the text as the start value of a drag.
    virtual void ReadStart() = 0;
    // Writes the value for a pointer at y (edit client coordinates) outside the dead band.
    virtual void DragTo(int y) = 0;
    // Called before a drag step; CFloatEdit collapses its selection.
    virtual void BeforeDragStep() {}

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool capturing_ = false;
};
} // namespace ui
