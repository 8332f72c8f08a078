/*
 * Provides the common base of the row panels. It builds the template's controls, links the panel
 * into the parent panel's node tree, and wires the previous, set and next key buttons. It keeps a
 * set of key frames that the key buttons step through and edit. Each show or resize packs the key
 * buttons against the right edge, and the subclass lays out the rest via LayoutOwnControls. Key
 * presses reach it through the dialog hook's PreTranslate, where playback, frame stepping, delete
 * and undo keys are acted on or rerouted to the main window.
 */
#include "ui/GuiDialog.h"

#include "ui/ControlIds.h"
#include "ui/DarkScheme.h"
#include "ui/DialogBuilder.h"
#include "ui/FloatEdit.h"
#include "ui/IntEdit.h"
#include "ui/PanelHost.h"
#include "ui/UiText.h"
#include "ui/VideoFilterDialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace ui {
CGuiDialog::CGuiDialog(CVideoFilterDialog* dialog, CGuiDialog* parentPanel, int templateId,
                       QWidget* parentWindow)
    : QFrame(parentWindow), dialog_(dialog), parentPanel_(parentPanel), node_(this),
      panelType_(templateId) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::ClickFocus);
    setFont(DialogFont(8));
    ApplyPanelScheme(this, false);
    if (const SDialogTemplate* t = FindDialogTemplate(templateId)) {
        // The factory replaces only the int and float edits with drag edits; every other control
        // is the standard widget.
        const DialogUnits units = BuildDialogControls(
            this, *t, font(), [](const SControlTemplate& c, QWidget* parent) -> QWidget* {
                if (c.id == kIdIntEdit)
                    return new CIntEdit(parent);
                if (c.id == kIdFloatEdit)
                    return new CFloatEdit(parent);
                return nullptr;
            });
        // Sizes the panel to the template, for example 197 by 14 units becomes 296 by 23 pixels
        // with base units 6 and 13.
        resize(units.ToPixels(t->cx, t->cy));
    }
    // These are null when the template has no key buttons, hence the checks that follow.
    previousKey_ = Control<QPushButton>(this, kIdPrevKey);
    setKey_ = Control<QPushButton>(this, kIdSetKey);
    nextKey_ = Control<QPushButton>(this, kIdNextKey);
    for (QPushButton* b : {previousKey_, setKey_, nextKey_})
        if (b)
            b->setFocusPolicy(Qt::NoFocus);
    if (previousKey_)
        connect(previousKey_, &QPushButton::clicked, this, [this] { GoToPreviousKey(); });
    if (nextKey_)
        connect(nextKey_, &QPushButton::clicked, this, [this] { GoToNextKey(); });
    if (setKey_)
        connect(setKey_, &QPushButton::clicked, this, [this] { ToggleKey(); });
    // Linking happens last, after the controls exist, and only for panels with a parent.
    if (parentPanel_) {
        node_.parent = &parentPanel_->node_;
        parentPanel_->node_.children.push_back(&node_);
    }
}

CGuiDialog::~CGuiDialog() {
    // The window must not keep a pointer to a panel being destroyed.
    if (dialog_ && dialog_->SelectedPanel() == this)
        dialog_->SetSelectedPanel(nullptr);
    if (node_.parent)
        node_.parent->children.remove(&node_);
    // Children are only unlinked, not deleted; the nodes do not own them.
    node_.children.clear();
}

bool CGuiDialog::HasKeyAt(std::int32_t frame) const {
    // The base answer comes only from the child panels, so a panel with no children reports false.
    for (CGuiDialog* child : ChildPanels())
        if (child->HasKeyAt(frame))
            return true;
    return false;
}

void CGuiDialog::RemoveKeyFrameUpwards(std::int32_t frame) {
    // Erases the frame from this panel's set and from every ancestor's set.
    for (CGuiDialog* p = this; p; p = p->parentPanel_)
        p->keyFrames_.erase(frame);
}

void CGuiDialog::ApplyKeyButton(bool remove, bool top) {
    RemoveKeyFrameUpwards(dialog_->CurrentFrame());
    for (CGuiDialog* child : ChildPanels())
        child->ApplyKeyButton(remove, false);
    if (top)
        dialog_->PanelHost()->RefreshAllParameterPanels();
}

void CGuiDialog::GoToNextKey() {
    const std::int32_t current = dialog_->CurrentFrame();
    // The first key strictly after the current frame. With keys {10, 20, 30} and current 20, this
    // gives 30; from 30 there is nothing, and the call returns.
    const auto next = keyFrames_.upper_bound(current);
    if (next == keyFrames_.end())
        return;
    const std::int32_t frame = *next;
    dialog_->PanelHost()->SetCurrentFrame(frame);
    dialog_->InvalidateDialog();
    dialog_->SeekTo(frame, 1);
}

void CGuiDialog::GoToPreviousKey() {
    const std::int32_t current = dialog_->CurrentFrame();
    // lower_bound finds the first key at or after the current frame, and the one before it is the
    // previous key. With keys {10, 20, 30} and current 20, this gives 10; with current 5 there is
    // none, and the call returns.
    auto it = keyFrames_.lower_bound(current);
    if (it == keyFrames_.begin())
        return;
    const std::int32_t frame = *--it;
    dialog_->PanelHost()->SetCurrentFrame(frame);
    dialog_->InvalidateDialog();
    dialog_->SeekTo(frame, 1);
}

void CGuiDialog::ToggleKey() {
    const std::int32_t current = dialog_->CurrentFrame();
    // A negative current frame means there is nowhere to set a key, so nothing changes.
    if (current < 0)
        return;
    {
        platform::CriticalSectionLock hold(dialog_->Lock());
        // Toggles: if the frame already has a key it is removed, otherwise one is set. The change
        // is made under the lock, then the window repaints and commits after the lock is released.
        ApplyKeyButton(HasKeyAt(current));
    }
    dialog_->InvalidateDialog();
    dialog_->CommitChange(1);
}

void CGuiDialog::SetSelected(bool selected) {
    node_.selected = selected ? 1 : 0;
    ApplyPanelScheme(this, selected);
}

void CGuiDialog::LayoutControls() {
    // The width includes the frame. Each key button sits bw - 1 from the next, overlapping by a
    // pixel: with w = 300 and bw = 20, next is at 278, set at 259, and previous at 240, which is
    // the limit passed on.
    const int w = contentsRect().width() + 2 * frameWidth();
    int keyLeft = w;
    if (nextKey_) {
        const int bw = nextKey_->width();
        const int y = (height() - nextKey_->height()) / 2;
        const int nextX = w - bw - 2;
        nextKey_->move(nextX, y);
        const int setX = nextX - (bw - 1);
        if (setKey_)
            setKey_->move(setX, y);
        keyLeft = setX - (bw - 1);
        if (previousKey_)
            previousKey_->move(keyLeft, y);
    }
    LayoutOwnControls(keyLeft);
    laidOut_ = 1;
}

void CGuiDialog::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    LayoutControls();
}

void CGuiDialog::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    LayoutControls();
}

void CGuiDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
}

void CGuiDialog::mouseReleaseEvent(QMouseEvent* event) {
    // Only a click on an unselected panel changes the selection: other panels are cleared first,
    // so at most one panel is selected.
    if (event->button() == Qt::LeftButton && !node_.selected) {
        dialog_->PanelHost()->ClearSelection();
        SetSelected(true);
        dialog_->SetSelectedPanel(this);
        QFrame::mouseReleaseEvent(event);
        dialog_->InvalidateDialog();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

PreTranslateResult CGuiDialog::PreTranslate(QWidget* target, QEvent* event) {
    // Events other than key presses pass, so the walk offers them to the outer windows.
    if (event->type() != QEvent::KeyPress)
        return PreTranslateResult::kPass;
    return PreTranslateKey(target, static_cast<QKeyEvent*>(event));
}

namespace {
bool IsCtrlOnly(const QKeyEvent* key) {
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
} // namespace

PreTranslateResult CGuiDialog::PreTranslateKey(QWidget*, QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Space:
        dialog_->TogglePlay();
        return PreTranslateResult::kConsume;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const std::int32_t frame = dialog_->CurrentFrame() + (key->key() == Qt::Key_Left ? -1 : 1);
        // A step past either end is ignored but still consumed. From frame 0, Left would give -1
        // and nothing moves.
        if (frame >= 0 && frame < dialog_->TotalFrames()) {
            dialog_->PanelHost()->SetCurrentFrame(frame);
            dialog_->SeekTo(frame, 1);
        }
        return PreTranslateResult::kConsume;
    }
    case Qt::Key_Delete:
        // Only layer and effect rows delete themselves. Parameter panels let Delete reach their
        // edits.
        if (panelType_ == kIddLayer || panelType_ == kIddEffect) {
            dialog_->DeleteSelected();
            return PreTranslateResult::kConsume;
        }
        return PreTranslateResult::kDeliver;
    case Qt::Key_Z:
    case Qt::Key_Y:
        // Ctrl, with or without the keypad flag, but no other modifier: the undo and redo keys go
        // to the main window, and the edit's own undo never sees them.
        if (IsCtrlOnly(key)) {
            PostKeyToDialog(key);
            return PreTranslateResult::kConsume;
        }
        return PreTranslateResult::kDeliver;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Consumed so that Return, Enter and Escape never reach the focused control or the window's
    // default handling.
    case Qt::Key_Escape:
        return PreTranslateResult::kConsume;
    default:
        return PreTranslateResult::kDeliver;
    }
}

void CGuiDialog::PostKeyToDialog(const QKeyEvent* key) {
    QCoreApplication::postEvent(
        dialog_, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers(), key->text()));
}
void CGuiDialog::ShowExpandButton(QPushButton* expand) {
    // Shows the sign for what a click does: a minus sign when expanded, a plus sign when
    // collapsed.
    expand->setText(Node().expanded ? QStringLiteral("－") : QStringLiteral("＋"));
}

void CGuiDialog::ToggleExpandFlag(QPushButton* expand, std::int32_t& recordExpanded) {
    Node().expanded = Node().expanded ? 0 : 1;
    ShowExpandButton(expand);
    // The new state is copied back into the record so that it is kept with the data.
    recordExpanded = Node().expanded;
    Dialog()->InvalidateDialog();
}

void CGuiDialog::LayoutExpandableRow(QWidget* expand, QWidget* enabled, QWidget* label,
                                     int keyButtonsLeft) {
    expand->move(2, 0);
    // With an expand button 20 wide and a check box 16 wide, the check box sits at 27 and the
    // label at 48. With key buttons from 240, the label is 240 - 5 - 48 = 187 wide, never below
    // zero.
    enabled->move(expand->width() + 7, 0);
    const int labelX = enabled->x() + enabled->width() + 5;
    label->setGeometry(labelX, 2, std::max(0, keyButtonsLeft - 5 - labelX), label->height());
}

void CGuiDialog::RunRowMenu(QContextMenuEvent* event, bool deletable) {
    QMenu* menu = Dialog()->MakePanelMenu(this, deletable);
    QAction* chosen = menu->exec(event->globalPos());
    delete menu;
    if (chosen && chosen->property("commandId").toInt() == kIdDeleteCommand) {
        // Selects this row first when needed, so DeleteSelected acts on the row whose menu was
        // used.
        if (!Node().selected) {
            Dialog()->PanelHost()->ClearSelection();
            SetSelected(true);
            Dialog()->SetSelectedPanel(this);
        }
        Dialog()->DeleteSelected();
    }
}
} // namespace ui
