/*
 * Adapts the settings window to the ITimelineOwner interface the timeline panel calls. Each method
 * forwards to the CVideoFilterDialog given at construction, or to that window's panel host. Scroll
 * notifications re-fit and restack the row panels so they follow the timeline. The selection check
 * matches a timeline row against the window's selected panel.
 */
#include "ui/DialogTimelineOwner.h"

#include "ui/EffectDialog.h"
#include "ui/LayerDialog.h"
#include "ui/PanelHost.h"
#include "ui/ParameterDialog.h"
#include "ui/VideoFilterDialog.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace ui {
bool CDialogTimelineOwner::IsBusy() const {
    return dialog_->IsBusy();
}

void CDialogTimelineOwner::CommitChange(int record) {
    dialog_->CommitChange(record);
}

void CDialogTimelineOwner::NotifyWithoutHistory() {
    dialog_->NotifyParametersChanged();
}

void CDialogTimelineOwner::RefreshAllParameterPanels() {
    dialog_->PanelHost()->RefreshAllParameterPanels();
}

void CDialogTimelineOwner::TogglePlay() {
    dialog_->TogglePlay();
}

// The queue takes ownership of the new event, which carries only the key, modifiers and text, and
// it reaches the window after the current event finishes.
void CDialogTimelineOwner::PostKeyToDialog(const QKeyEvent* key) {
    // After this event, as a posted message would arrive.
    QCoreApplication::postEvent(
        dialog_, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers(), key->text()));
}

void CDialogTimelineOwner::TimelineScrolledHorizontally() {
    // Fit the panels to the new scroll position first, then stack them, then repaint, so the
    // repaint shows the final positions.
    CPanelHost* host = dialog_->PanelHost();
    host->FitPanels();
    host->StackPanels();
    host->RepaintTimeline();
}

void CDialogTimelineOwner::TimelineScrolledVertically(bool endScroll) {
    // The relayout flag applies only to this one StackPanels call and is always reset afterwards.
    dialog_->SetRelayout(endScroll);
    dialog_->PanelHost()->StackPanels();
    dialog_->SetRelayout(false);
}

bool CDialogTimelineOwner::IsRowSelected(const STimelineRow& row) const {
    const CGuiDialog* selected = dialog_->SelectedPanel();
    if (!selected)
        return false;
    switch (row.kind) {
    case STimelineRow::Kind::Layer:
        return row.layer && row.layer->panel == selected;
    case STimelineRow::Kind::Effect:
        return row.effect && row.effect->panel == selected;
    // A parameter row matches by identity: its effect's panel must be the selected panel's parent,
    // and its definition must be the very same object, compared by address.
    case STimelineRow::Kind::Parameter: {
        const auto* param = dynamic_cast<const CParameterDialog*>(selected);
        return param && row.effect && param->ParentPanel() == row.effect->panel &&
               &param->Definition() == row.parameter.definition;
    }
    }
    return false;
}
} // namespace ui
