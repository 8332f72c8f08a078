/*
 * Stacks two auto-repeating arrow buttons in the widget and turns each click into a Stepped
 * signal. Range and position are only stored and read back, and a click never changes them.
 */
#include "ui/UpDownControl.h"

#include <QToolButton>

namespace ui {
CUpDownControl::CUpDownControl(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(6, 4));
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDownControl::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void CUpDownControl::SetPosition(int position) {
    position_ = position;
}

void CUpDownControl::Step(int delta) {
    // A disabled control emits nothing, whether the step comes from an arrow or from a direct Step
    // call.
    if (isEnabled())
        emit Stepped(delta);
}

void CUpDownControl::resizeEvent(QResizeEvent*) {
    // An odd height gives the extra pixel to the down button: 21 makes 10 and 11.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}
} // namespace ui
