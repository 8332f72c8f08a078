/*
 * Implements the timeline panel's owner interface over one CVideoFilterDialog, which this object
 * neither creates nor deletes. Every call dereferences that pointer, so the window must outlive
 * this object.
 */
#pragma once
// The settings window as the timeline panel sees it.
#include "ui/TimeLineDialog.h"

namespace ui {
class CVideoFilterDialog;

class CDialogTimelineOwner final : public ITimelineOwner {
public:
    explicit CDialogTimelineOwner(CVideoFilterDialog* dialog) : dialog_(dialog) {}

    bool IsBusy() const override;
    void CommitChange(int record) override;
    void NotifyWithoutHistory() override;
    void RefreshAllParameterPanels() override;
    void TogglePlay() override;
    void PostKeyToDialog(const QKeyEvent* key) override;
    void TimelineScrolledHorizontally() override;
    void TimelineScrolledVertically(bool endScroll) override;
    bool IsRowSelected(const STimelineRow& row) const override;

private:
    CVideoFilterDialog* dialog_;
};
} // namespace ui
