/*
 * Shows the timeline below the ruler: one row per visible layer, effect or parameter with its
 * keys, the current-position line, the rubber band, and scroll bars with 0..100 positions. Each
 * paint rebuilds the rows at the vertical offset, asks the owner which are selected and places key
 * marks from the ruler's frame-to-x map. It then sizes the vertical bar to the content. Mouse
 * input goes to mouse_; afterwards the owner refreshes parameter panels and either commits a
 * history step or notifies without one. SetMarker must supply the marker and end x before the
 * paint that uses them.
 */
#include "ui/TimeLineDialog.h"

#include "platform/UiLanguage.h"
#include "ui/KeySelection.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QWheelEvent>

namespace ui {
namespace {
constexpr int kRowHeight = 25;
const QColor kRowColour(81, 81, 81);
const QColor kSelectedRowColour(128, 128, 128);
const QColor kBeyondEndColour(61, 61, 61);
const QColor kRowFrameColour(21, 21, 21);
const QColor kSelectedKeyFill(255, 242, 0);
const QColor kKeyFill(255, 255, 215);
const QColor kPositionLineColour(0, 176, 240);

// Turns a slider action into the code ScrollBarStep understands; any other action becomes
// EndScroll, which keeps the position.
ScrollCode CodeOf(int action) {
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
        return ScrollCode::EndScroll;
    }
}

// Chooses the text by the interface language.
QString Text(const char* english, const char* japanese) {
    return QString::fromUtf8(platform::IsJapaneseUi() ? japanese : english);
}

bool IsCtrl(Qt::KeyboardModifiers m) {
    return m.testFlag(Qt::ControlModifier);
}
} // namespace

CTimeLineDialog::CTimeLineDialog(ITimelineOwner* owner, SLayerList* layers, const CRuler* ruler,
                                 QWidget* parent)
    : QWidget(parent), owner_(owner), layers_(layers), ruler_(ruler),
      hBar_(new QScrollBar(Qt::Horizontal, this)), vBar_(new QScrollBar(Qt::Vertical, this)),
      mouse_(*layers, marks_, *ruler) {
    setObjectName(QStringLiteral("CTimeLineDialog"));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Both bars start with range 0..100, page 100 and position 0.
    for (QScrollBar* bar : {hBar_, vBar_}) {
        bar->setRange(0, ScrollBarMax(100));
        bar->setPageStep(100);
        bar->setSingleStep(1);
        bar->setValue(0);
        bar->setFocusPolicy(Qt::NoFocus);
    }
    connect(hBar_, &QScrollBar::actionTriggered, this, &CTimeLineDialog::OnHorizontalAction);
    connect(vBar_, &QScrollBar::actionTriggered, this, &CTimeLineDialog::OnVerticalAction);
    // Releasing the vertical thumb reports the end of a vertical scroll.
    connect(vBar_, &QScrollBar::sliderReleased, this,
            [this] { owner_->TimelineScrolledVertically(true); });
    // ShowKeyMenu runs its menu through this; the default is the modal exec at the point, giving
    // the chosen action or null.
    menuRunner_ = [](QMenu& menu, const QPoint& at) { return menu.exec(at); };
}

CTimeLineDialog::~CTimeLineDialog() = default;

QRect CTimeLineDialog::CanvasRect() const {
    // Both bar thicknesses are taken from the vertical bar's size hint; the canvas is never
    // smaller than 1×1.
    const int bar = vBar_->sizeHint().width();
    return QRect(0, 0, std::max(width() - bar, 1), std::max(height() - bar, 1));
}

void CTimeLineDialog::resizeEvent(QResizeEvent*) {
    const int bar = vBar_->sizeHint().width();
    const QRect canvas = CanvasRect();
    vBar_->setGeometry(canvas.right() + 1, 0, bar, canvas.height());
    hBar_->setGeometry(0, canvas.bottom() + 1, canvas.width(), bar);
    // The canvas picture is rebuilt at the new size at once.
    PaintTimeline();
}

int CTimeLineDialog::HorizontalScroll() const {
    return hBar_->value();
}

void CTimeLineDialog::SetHorizontalPage(int page) {
    // The page stays 0..100 for ScrollBarStep, while Qt's page step gets at least 1.
    hPage_ = std::clamp(page, 0, 100);
    hBar_->setPageStep(std::max(hPage_, 1));
    hBar_->setRange(0, ScrollBarMax(hPage_));
}

void CTimeLineDialog::SetHorizontalScroll(int position) {
    // Clamped to the range ScrollBarMax gives for the current page.
    hBar_->setValue(std::clamp(position, 0, ScrollBarMax(hPage_)));
}

void CTimeLineDialog::SetMarker(int markerX, int endX) {
    // Stored only; the next PaintTimeline draws the position line and the beyond-end shading from
    // them.
    markerX_ = markerX;
    endX_ = endX;
}

void CTimeLineDialog::OnHorizontalAction(int action) {
    const int before = hBar_->value();
    // Qt emits actionTriggered before applying the action, with sliderPosition already moved by
    // its own step. That position serves only as the Track value, and setSliderPosition then
    // replaces Qt's move with the clamped step (page 16).
    const int next = ScrollBarStep(CodeOf(action), before, hBar_->sliderPosition(), hPage_, 16);
    hBar_->setSliderPosition(next);
    // Only a real change notifies the owner and repaints.
    if (next != before) {
        hBar_->setValue(next);
        owner_->TimelineScrolledHorizontally();
        Repaint();
    }
}

void CTimeLineDialog::OnVerticalAction(int action) {
    const int before = vBar_->value();
    const int next = ScrollBarStep(CodeOf(action), before, vBar_->sliderPosition(), vPage_, 10);
    vBar_->setSliderPosition(next);
    // Vertical pages are 10 wide; a step here is not the end of a scroll.
    if (next != before)
        ApplyVertical(next, false);
}

void CTimeLineDialog::ApplyVertical(int position, bool endScroll) {
    vBar_->setValue(position);
    // The offset uses the page and overflow of the last paint.
    vOffset_ = VerticalOffsetOf(position, vPage_, overflow_);
    Repaint();
    owner_->TimelineScrolledVertically(endScroll);
}

void CTimeLineDialog::Repaint() {
    PaintTimeline();
}

void CTimeLineDialog::PaintTimeline() {
    const QRect canvas = CanvasRect();
    // Reallocated only when the canvas size changes; anything outside the rows keeps the
    // beyond-end colour.
    if (picture_.size() != canvas.size())
        picture_ = QImage(canvas.size(), QImage::Format_RGB32);
    picture_.fill(kBeyondEndColour);
    // Rows and key marks are rebuilt from the layers on every paint, so marks_ matches what was
    // last drawn.
    rows_ = BuildTimelineRows(*layers_, vOffset_, kRowHeight);
    for (STimelineRow& row : rows_)
        row.selected = owner_->IsRowSelected(row);
    PlaceKeyMarks(rows_, *ruler_, marks_);

    QPainter painter(&picture_);
    const int width = picture_.width();
    for (const STimelineRow& row : rows_) {
        // Hidden rows and rows wholly above or below the canvas are skipped.
        if (!row.visible || row.top + row.height < 0 || row.top > picture_.height())
            continue;
        const QRect band(0, row.top, width, row.height);
        painter.fillRect(band, row.selected ? kSelectedRowColour : kRowColour);
        // Right of endX_ the row is shaded as past the clip's end.
        if (endX_ < width)
            painter.fillRect(QRect(endX_, row.top, width - endX_, row.height), kBeyondEndColour);
        painter.setPen(kRowFrameColour);
        painter.setBrush(Qt::NoBrush);
        // Adjusted by -1 so the outline stays inside the band.
        painter.drawRect(band.adjusted(0, 0, -1, -1));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    for (const SKeyMark& mark : marks_.Marks()) {
        painter.setPen(Qt::black);
        painter.setBrush(mark.selectedFill ? kSelectedKeyFill : kKeyFill);
        // Bezier keys are circles, others 5-pixel diamonds; selected keys use the selected fill.
        if (mark.bezier) {
            painter.drawEllipse(QRect(mark.x - kKeyMarkRadius, mark.y - kKeyMarkRadius,
                                      2 * kKeyMarkRadius, 2 * kKeyMarkRadius));
        } else {
            const QPolygon diamond({QPoint(mark.x - 5, mark.y), QPoint(mark.x, mark.y - 5),
                                    QPoint(mark.x + 5, mark.y), QPoint(mark.x, mark.y + 5)});
            painter.drawPolygon(diamond);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(kPositionLineColour);
    painter.drawLine(markerX_, 2, markerX_, picture_.height());
    // The rubber band's right and bottom edges are exclusive, hence the -1.
    if (mouse_.BandActive()) {
        const SRulerRect r = mouse_.BandRect();
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    }
    painter.end();

    // The vertical bar follows the content height.
    const SVerticalScroll v =
        VerticalScrollOf(canvas.height(), TimelineContentHeight(rows_, vOffset_));
    overflow_ = v.overflow;
    if (v.page != vPage_) {
        vPage_ = v.page;
        vBar_->setPageStep(std::max(vPage_, 1));
        vBar_->setRange(0, ScrollBarMax(vPage_));
    }
    // Schedules paintEvent, which only copies the picture.
    update();
}

void CTimeLineDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
    const QRect canvas = CanvasRect();
    // The corner between the two bars.
    painter.fillRect(QRect(canvas.right() + 1, canvas.bottom() + 1, width(), height()),
                     palette().window());
}

void CTimeLineDialog::ClearTimelineSelection() {
    layers_->ClearKeySelection();
}

void CTimeLineDialog::DeleteSelectedKeys() {
    ::DeleteSelectedKeys(*layers_);
    Repaint();
    owner_->RefreshAllParameterPanels();
    owner_->CommitChange(1);
}

void CTimeLineDialog::mousePressEvent(QMouseEvent* event) {
    // Other buttons are ignored, and pressed_ stays false so their moves and release do nothing.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // Grabbing keeps moves and the release coming here while dragging outside the widget.
    grabMouse();
    pressed_ = true;
    rightPressed_ = event->button() == Qt::RightButton;
    const QPoint p = event->position().toPoint();
    // The Ctrl state and the owner's busy state go with every mouse step.
    mouse_.ButtonDown({p.x(), p.y()}, IsCtrl(event->modifiers()), owner_->IsBusy());
    Repaint();
}

void CTimeLineDialog::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    const QPoint p = event->position().toPoint();
    // Repaints only when the move changed something.
    if (mouse_.Move({p.x(), p.y()}, IsCtrl(event->modifiers()), owner_->IsBusy()))
        Repaint();
}

void CTimeLineDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    pressed_ = false;
    releaseMouse();
    const QPoint p = event->position().toPoint();
    const auto release =
        mouse_.ButtonUp({p.x(), p.y()}, IsCtrl(event->modifiers()), owner_->IsBusy());
    Repaint();
    owner_->RefreshAllParameterPanels();
    // A release either commits one history step or just notifies the host.
    if (release == CTimelineMouse::Release::Commit)
        owner_->CommitChange(1);
    else
        owner_->NotifyWithoutHistory();
    // The key menu opens after the release has been committed, only for a right press released
    // with the right button.
    if (rightPressed_ && event->button() == Qt::RightButton)
        ShowKeyMenu(event->globalPosition().toPoint());
    rightPressed_ = false;
}

void CTimeLineDialog::WheelPage(bool up) {
    // Wheel up pages toward 0 (PageLeft); the track value is not used for page codes.
    const int next = ScrollBarStep(up ? ScrollCode::PageLeft : ScrollCode::PageRight,
                                   vBar_->value(), 0, vPage_, 10);
    if (next != vBar_->value())
        ApplyVertical(next, false);
    // Reported as the end of a scroll even when the position did not change.
    owner_->TimelineScrolledVertically(true);
}

void CTimeLineDialog::wheelEvent(QWheelEvent* event) {
    WheelPage(event->angleDelta().y() > 0);
    event->accept();
}

void CTimeLineDialog::focusOutEvent(QFocusEvent* event) {
    // A context menu takes the focus only for its own run.
    if (event->reason() != Qt::PopupFocusReason) {
        ClearTimelineSelection();
        Repaint();
    }
    QWidget::focusOutEvent(event);
}

void CTimeLineDialog::FillKeyMenu(QMenu& menu) const {
    // Check marks reflect the selected keys' interpolations; each action carries its command in
    // data() for RunKeyCommand.
    const SInterpolationChecks checks = InterpolationChecksOfSelection(*layers_);
    QAction* remove = menu.addAction(Text("Delete", "削除"));
    remove->setData(kCommandDelete);
    menu.addSeparator();
    QAction* linear = menu.addAction(Text("Linear", "直線"));
    linear->setData(kCommandLinear);
    linear->setCheckable(true);
    linear->setChecked(checks.linear);
    QAction* bezier = menu.addAction(Text("Bezier", "ベジェ"));
    bezier->setData(kCommandBezier);
    bezier->setCheckable(true);
    bezier->setChecked(checks.bezier);
}

void CTimeLineDialog::ShowKeyMenu(const QPoint& globalPos) {
    // Without selected keys no menu opens.
    if (!AnyKeySelected(*layers_))
        return;
    QMenu menu(this);
    FillKeyMenu(menu);
    // A dismissed menu gives null and runs nothing.
    if (QAction* chosen = menuRunner_(menu, globalPos))
        RunKeyCommand(chosen->data().toInt());
}

void CTimeLineDialog::RunKeyCommand(int command) {
    switch (command) {
    case kCommandDelete:
        // Deleting runs only with keys selected.
        if (AnyKeySelected(*layers_))
            DeleteSelectedKeys();
        break;
    case kCommandLinear:
    case kCommandBezier:
        // Sets the selected keys' interpolation and commits it as one history step.
        SetSelectedInterpolation(*layers_, command == kCommandLinear ? kInterpolationLinear
                                                                     : kInterpolationBezier);
        Repaint();
        owner_->CommitChange(1);
        break;
    default:
        break;
    }
}

bool CTimeLineDialog::HandleKey(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Space:
        owner_->TogglePlay();
        return true;
    case Qt::Key_Delete:
        if (AnyKeySelected(*layers_))
            DeleteSelectedKeys();
        // Delete returns false, so the key still goes on to the base handler and the parent.
        return false;
    case Qt::Key_Z:
    case Qt::Key_Y:
        if (!IsCtrl(key->modifiers()))
            return false;
        // Ctrl+Z and Ctrl+Y are forwarded to the dialog, and the key selection is cleared.
        owner_->PostKeyToDialog(key);
        ClearTimelineSelection();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Return, Enter and Escape are consumed here so they go no further.
        return true;
    default:
        return false;
    }
}

void CTimeLineDialog::keyPressEvent(QKeyEvent* event) {
    // Unhandled keys go to QWidget's handler, which ignores them so the parent sees them.
    if (HandleKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}
} // namespace ui
