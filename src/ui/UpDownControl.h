#pragma once
// A small spin control beside an edit: an up and a down arrow. Each press (repeated while held)
// reports a step; the owner applies it to its edit, so the control's own position never moves
// and never reaches an end.
#include <QWidget>

class QToolButton;

namespace ui {
class CUpDownControl : public QWidget {
    Q_OBJECT
public:
    explicit CUpDownControl(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    void SetPosition(int position);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    int Position() const { return position_; }

    // Reports one step as an arrow would: +1 up, -1 down.
    void Step(int delta);

signals:
    void Stepped(int delta);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
};
} // namespace ui
