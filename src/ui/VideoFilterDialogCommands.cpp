// The settings window's structural commands (new layer, insert effect, move, delete, reset,
// presets) and its undo/redo history. The record work itself is in RecordCommands and
// UndoHistory; here the window takes its lock, rebuilds its panels and reports failures.
#include "ui/VideoFilterDialog.h"

#include "platform/MessageBox.h"
#include "ui/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "ui/EffectDialog.h"
#include "ui/LayerDialog.h"
#include "ui/PanelHost.h"
#include "ui/ParameterDialog.h"
#include "ui/PresetBar.h"
#include "ui/RecordCommands.h"
#include "ui/UndoHistory.h"

#include <QCheckBox>
#include <QComboBox>

namespace ui {
namespace {
// The settings window's structural commands and its undo/redo. Each command changes working_
// through a RecordCommands function while holding the window's lock, and holds it only for that
// edit. It then has the panel host build, fit, stack and repaint the panels outside the lock, and
// finally commits the change so the editor reads the record again. Panels point into the record,
// so any command that replaces or deletes items destroys every panel first and rebuilds them all.
// Undo and redo swap in a whole-record snapshot through RestoreHistoryEntry, which tells the
// editor through NotifyParametersChanged rather than CommitChange.
SLayer* LayerOfPanel(CGuiDialog* panel) {
    auto* layerPanel = dynamic_cast<CLayerDialog*>(panel);
    return layerPanel ? layerPanel->Layer() : nullptr;
}

// The selected panel in record terms.
SCommandTarget TargetOf(CGuiDialog* panel) {
    if (!panel)
        return SCommandTarget::None();
    if (auto* layerPanel = dynamic_cast<CLayerDialog*>(panel))
        return SCommandTarget::OfLayer(layerPanel->Layer());
    // The effect's layer is found through the effect panel's parent; LayerOfPanel gives null when
    // that parent is not a layer panel.
    if (auto* effectPanel = dynamic_cast<CEffectDialog*>(panel))
        return SCommandTarget::OfEffect(LayerOfPanel(effectPanel->ParentPanel()),
                                        effectPanel->Effect());
    // Any other panel is taken to be a parameter panel. Its target is the effect of its parent
    // effect panel, together with that effect's layer. With no effect panel above it, both
    // pointers are null.
    auto* effectPanel = dynamic_cast<CEffectDialog*>(panel->ParentPanel());
    if (!effectPanel)
        return SCommandTarget::OfParameter(nullptr, nullptr);
    return SCommandTarget::OfParameter(LayerOfPanel(effectPanel->ParentPanel()),
                                       effectPanel->Effect());
}
} // namespace

void CVideoFilterDialog::ShowCommandFailure(const std::string& text, unsigned icon) {
    platform::ShowMessageBox(text, windowTitle().toStdString(), platform::kMbOk | icon);
}

void CVideoFilterDialog::RelayoutPanels() {
    // relayout_ is set only while the existing panels are fitted, stacked and repainted, so panels
    // asking IsRelayout() during that pass see it. No panels are built here.
    relayout_ = 1;
    panelHost_->FitPanels();
    panelHost_->StackPanels();
    panelHost_->RepaintTimeline();
    relayout_ = 0;
}

// Panels point into the record: every panel goes before the record's items are replaced or
// deleted, and all are built again afterwards.
void CVideoFilterDialog::RebuildAllPanels() {
    // Unlike RelayoutPanels, this also builds the panels and refreshes every parameter panel.
    // Callers destroy the old panels before they change the record.
    relayout_ = 1;
    panelHost_->BuildPanels();
    panelHost_->FitPanels();
    panelHost_->StackPanels();
    panelHost_->RepaintTimeline();
    panelHost_->RefreshAllParameterPanels();
    relayout_ = 0;
}

void CVideoFilterDialog::OnNewLayer() {
    {
        // Only the append runs under the lock. The new layer's panels are then built outside it,
        // and CommitChange(1) makes the editor re-read the record.
        platform::CriticalSectionLock hold(lock_);
        AppendNewLayer(working_.layers);
    }
    panelHost_->BuildPanels();
    panelHost_->FitPanels();
    panelHost_->StackPanels();
    panelHost_->RepaintTimeline();
    CommitChange(1);
}

void CVideoFilterDialog::OnEffectMenu(std::int32_t effectId) {
    busy_ = 1;
    // The motion-blur limit is checked before the lock is taken. When the limit is reached, the
    // record and panels stay as they are and only an information box appears.
    if (MotionBlurLimitReached(working_.layers, effectId)) {
        busy_ = 0;
        ShowCommandFailure(MotionBlurLimitMessage(), platform::kMbIconInformation);
        return;
    }
    SCommandOutcome outcome;
    {
        platform::CriticalSectionLock hold(lock_);
        // Where the effect goes depends on the selected panel's target, resolved by TargetOf.
        outcome = InsertEffect(working_.layers, effectId, TargetOf(selected_));
    }
    if (!outcome.failure.empty()) {
        busy_ = 0;
        ShowCommandFailure(outcome.failure);
        return;
    }
    panelHost_->BuildPanels();
    // When the insert reorders a layer's effects, that layer's effect panels are re-sorted to
    // match. The layer may have no panel yet.
    if (outcome.reorderedLayer && outcome.reorderedLayer->panel)
        outcome.reorderedLayer->panel->SortEffectPanels();
    RelayoutPanels();
    busy_ = 0;
    CommitChange(1);
    setFocus();
}

void CVideoFilterDialog::MoveSelected(bool down) {
    if (!selected_)
        return;
    busy_ = 1;
    const SCommandTarget target = TargetOf(selected_);
    SCommandOutcome outcome;
    {
        platform::CriticalSectionLock hold(lock_);
        outcome = MoveTarget(working_.layers, target, down);
    }
    // A move that changes nothing returns quietly; a message box appears only when there is a
    // failure text.
    if (!outcome.failure.empty() || !outcome.changed) {
        busy_ = 0;
        if (!outcome.failure.empty())
            ShowCommandFailure(outcome.failure);
        return;
    }
    if (outcome.rebuildAll) {
        // A layer moved: its panels are made again in the new order; the selection goes.
        panelHost_->ClearSelection();
        panelHost_->DestroyPanels();
        panelHost_->BuildPanels();
    } else {
        panelHost_->BuildPanels();
        if (outcome.reorderedLayer && outcome.reorderedLayer->panel)
            outcome.reorderedLayer->panel->SortEffectPanels();
    }
    panelHost_->FitPanels();
    panelHost_->StackPanels();
    panelHost_->RepaintTimeline();
    busy_ = 0;
    CommitChange(1);
}

void CVideoFilterDialog::DeleteSelected() {
    if (!selected_)
        return;
    const SCommandTarget target = TargetOf(selected_);
    // The last layer is never deleted. With one layer or fewer, the command returns before
    // clearing the selection or touching any panel.
    if (target.kind == SCommandTarget::Kind::Layer && working_.layers.Size() <= 1)
        return;
    busy_ = 1;
    // Panels go before DeleteTarget runs because they point at items it may remove.
    // MarkAllForPanels then marks every item so that BuildPanels makes them all again.
    panelHost_->ClearSelection();
    panelHost_->DestroyPanels();
    SCommandOutcome outcome;
    {
        platform::CriticalSectionLock hold(lock_);
        outcome = DeleteTarget(working_.layers, target);
        MarkAllForPanels(working_.layers);
    }
    // The panels are rebuilt even when the delete failed, since they were already destroyed. A
    // failure is reported and nothing is committed.
    RebuildAllPanels();
    busy_ = 0;
    if (!outcome.failure.empty()) {
        ShowCommandFailure(outcome.failure);
        return;
    }
    CommitChange(1);
    setFocus();
}

void CVideoFilterDialog::OnReset() {
    const int answer = platform::ShowMessageBox(ResetQuestion(), windowTitle().toStdString(),
                                                platform::kMbYesNo | platform::kMbIconQuestion);
    // Only a Yes answer resets; any other answer leaves the record and the panels untouched.
    if (answer != platform::kIdYes)
        return;
    busy_ = 1;
    panelHost_->ClearSelection();
    panelHost_->DestroyPanels();
    {
        platform::CriticalSectionLock hold(lock_);
        ResetLayers(working_.layers);
    }
    RebuildAllPanels();
    // After the reset, the safe-colour checkbox is set again from the working record.
    if (safeColor_)
        safeColor_->setChecked(working_.safeColor != 0);
    busy_ = 0;
    CommitChange(1);
    setFocus();
}

void CVideoFilterDialog::ApplyPresetCommand(std::int32_t presetId) {
    busy_ = 1;
    panelHost_->ClearSelection();
    panelHost_->DestroyPanels();
    {
        platform::CriticalSectionLock hold(lock_);
        ApplyPreset(working_.layers, presetId);
    }
    RebuildAllPanels();
    if (safeColor_)
        safeColor_->setChecked(working_.safeColor != 0);
    busy_ = 0;
    CommitChange(1);
    setFocus();
}

void CVideoFilterDialog::OnPresetMenu(std::int32_t presetId) {
    ApplyPresetCommand(presetId);
}

void CVideoFilterDialog::OnPresetButton(int index) {
    auto* category = Control<QComboBox>(client_, kIdPresetCategory);
    if (!category || category->currentIndex() < 0)
        return;
    // PresetOfButton is given the category's data and a button number counted from 1. A negative
    // result means the button has no preset, so nothing happens.
    const std::int32_t preset = PresetOfButton(category->currentData().toInt(), index + 1);
    if (preset >= 0)
        ApplyPresetCommand(preset);
}

// --- Undo and redo ---------------------------------------------------------------------------
void CVideoFilterDialog::RecordUndoSnapshot() {
    // No snapshot is recorded while busy_ is set, so a change made during a command or a restore
    // adds no history entry.
    if (busy_)
        return;
    platform::CriticalSectionLock hold(lock_);
    history_->Record(working_);
}

bool CVideoFilterDialog::HistoryAtFirstEntry() const {
    return history_->AtInitial();
}

void CVideoFilterDialog::RestoreHistoryEntry() {
    // Callers set busy_ and move the history position first. This step destroys the panels, copies
    // the snapshot into working_ under the lock, clears the key selection, rebuilds, and only then
    // clears busy_ before telling the editor.
    panelHost_->DestroyPanels();
    {
        platform::CriticalSectionLock hold(lock_);
        history_->Restore(working_);
        working_.layers.ClearKeySelection();
    }
    RebuildAllPanels();
    if (safeColor_)
        safeColor_->setChecked(working_.safeColor != 0);
    busy_ = 0;
    // The length field is refreshed only while the window is shown.
    if (isVisible())
        RefreshLengthField();
    NotifyParametersChanged();
    setFocus();
}

void CVideoFilterDialog::Undo() {
    if (!history_->CanUndo())
        return;
    busy_ = 1;
    panelHost_->ClearSelection();
    history_->Undo();
    RestoreHistoryEntry();
}

void CVideoFilterDialog::Redo() {
    if (!history_->CanRedo())
        return;
    busy_ = 1;
    history_->Redo();
    RestoreHistoryEntry();
    panelHost_->ClearSelection();
}
} // namespace ui
