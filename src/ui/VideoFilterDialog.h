#pragma once
// CVideoFilterDialog: the plug-in's settings window. A modeless top-level window owned by the
// editor's window; it edits a private copy of the filter instance's record (the working
// record) and tells the editor after every committed change, so that the editor asks for the
// parameters again (ApplyParameters) and re-renders its preview. OK keeps the result, Cancel
// puts back the record the window was opened with.
#include "abi/IHvxClipInfo.h"
#include "abi/IHvxHostServices.h"
#include "abi/IHvxParamNotify.h"
#include "abi/IHvxPlugInRenderer.h"
#include "abi/IHvxPreviewControl.h"
#include "abi/IHvxProjectInfo.h"
#include "model/VideoFilterParameter.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "ui/PreTranslate.h"

#include <QFont>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QMenu;
class QMenuBar;

namespace ui {
class CGuiDialog;
class CIntEdit;
class CPanelHost;
} // namespace ui
class CUndoHistory;
namespace ui {

class CVideoFilterDialog : public QWidget, public IPreTranslate {
    Q_OBJECT
public:
    // filterRecord and filterLock: the instance's record and the lock its renderers read it
    // under; null when the filter is not reachable (both records then stay empty).
    CVideoFilterDialog(std::uint64_t hostContext, IHvxPlugInRenderer* renderer,
                       IHvxHostServices* hostServices, CVideoFilterParameter* filterRecord,
                       platform::CriticalSection* filterLock);
    ~CVideoFilterDialog() override;

    // Creates the window from template 12000, owned by parent (may be null), not shown, and
    // initialises it. False when it cannot be made.
    bool Create(QWidget* parent);

    // ApplyParameters: under the window's lock and then the filter's, the working record
    // replaces the filter's record; then every layer and effect of the working record is
    // marked for panel creation.
    void ApplyParameters();

    // True while the window is inside a call to the editor (which may close the window).
    bool IsCallingHost() const { return callingHost_ > 0; }
    // Lets go of the instance and the editor now (hidden, no hook, no callback, no record),
    // for a window deleted later because the editor closed it from inside one of its calls.
    void Retire();

    // The lock of the working record. Lock order: this lock before the filter's record lock.
    platform::CriticalSection& Lock() { return lock_; }
    CVideoFilterParameter& WorkingRecord() { return working_; }
    const CVideoFilterParameter& InitialRecord() const { return initial_; }

    // Offered to the panels (and, next, to the timeline and the commands).
    void CommitChange(int record);
    void NotifyParametersChanged();
    bool IsBusy() const { return busy_ != 0; }
    void SetBusy(bool busy) { busy_ = busy ? 1 : 0; }
    bool IsRelayout() const { return relayout_ != 0; }
    void SetRelayout(bool on) { relayout_ = on ? 1 : 0; }
    void SetParamEditFocus(bool focus) { paramEditFocus_ = focus ? 1 : 0; }
    bool ParamEditFocus() const { return paramEditFocus_ != 0; }
    CGuiDialog* SelectedPanel() const { return selected_; }
    void SetSelectedPanel(CGuiDialog* panel) { selected_ = panel; }
    CPanelHost* PanelHost() const { return panelHost_.get(); }
    std::int32_t CurrentFrame() const;
    std::int32_t TotalFrames() const { return totalFrames_; }
    bool IsPreviewPlaying();
    void SeekTo(std::int32_t frame, std::int32_t show);
    // Repaints the window; the paint re-stacks the panels.
    void InvalidateDialog();
    void RefreshLengthField();
    QMenu* MakePanelMenu(QWidget* parent, bool deleteEnabled);

    // Playback (Space; Left and Right).
    void TogglePlay();
    void StepFrame(int delta);
    // Undo and redo; the history arrives with the undo/redo history.
    void Undo();
    void Redo();
    // The structural commands; each arrives with its command.
    void MoveSelected(bool down);
    void DeleteSelected();

    // The dialog's keyboard table for a key press; consumed or not.
    bool HandleKey(QKeyEvent* key);
    PreTranslateResult PreTranslate(QWidget* target, QEvent* event) override;

    // Callback registered with the editor: follow its preview position.
    static std::int32_t OnPositionEvent(std::int64_t, std::int64_t, std::int64_t, void* dialog);
    // Rectangle of the last window closed with OK in this process; empty at first.
    static QRect RememberedRect();
    static void ForgetRememberedRect();

    // Layout of the edit area.
    QRect EditArea() const;
    int Splitter() const;
    QWidget* Client() const { return client_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateHostObjects();
    void InitialiseWindow();
    void SetEnglishTexts();
    void SetButtonIcons();
    void FillPresetBar();
    void RebuildEffectMenu();
    void RebuildPresetMenu();
    void ApplyLayoutToSize();
    void PlaceBottomButtons();

    void OnOk();
    void OnCancel();
    void OnSafeColor();
    void OnLengthChanged();
    void OnLengthStep(int delta);
    void CommitLength();
    void SetLengthToCurrent();
    // Hooks of the next commands; each does nothing until its command lands.
    void RecordUndoSnapshot();
    bool HistoryAtFirstEntry() const;
    void OnNewLayer();
    void OnReset();
    void OnEffectMenu(std::int32_t effectId);
    void OnPresetMenu(std::int32_t presetId);
    void OnPresetCategory(int index);
    void OnPresetButton(int index);
    void ApplyPresetCommand(std::int32_t presetId);
    // The panels again after a structural change (relayout flag set while they lay out).
    void RelayoutPanels();
    void RebuildAllPanels();
    void RestoreHistoryEntry();
    // A plain message box with the window's caption.
    void ShowCommandFailure(const std::string& text, unsigned icon = 0);

    void ClientMousePress(QMouseEvent* event);
    void ClientMouseMove(QMouseEvent* event);
    void ClientMouseRelease(QMouseEvent* event);
    void ClientWheel(QWheelEvent* event);
    void ClientPaint();
    void TellParametersChanged();
    void TellDialogClosed(std::int32_t ok);

    std::uint64_t hostContext_;
    // Not counted: the instance owns this window, and a counted reference would keep the
    // instance alive after the editor released it, window and all.
    IHvxPlugInRenderer* renderer_;
    ComPtr<IHvxHostServices> hostServices_;
    ComPtr<IHvxParamNotify> paramNotify_;
    ComPtr<IHvxClipInfo> clipInfo_;
    ComPtr<IHvxPreviewControl> preview_;
    ComPtr<IHvxProjectInfo> projectInfo_;
    platform::CriticalSection lock_;
    CVideoFilterParameter* filterRecord_;
    platform::CriticalSection* filterLock_;
    CVideoFilterParameter initial_;
    CVideoFilterParameter working_;
    // Undo/redo: whole-record snapshots from initial_ on.
    std::unique_ptr<CUndoHistory> history_;
    std::unique_ptr<CPanelHost> panelHost_;
    std::int32_t projectRate_[2] = {24, 1};
    std::int32_t clipIn_ = 0;
    std::int32_t clipOut_ = 300;
    std::int32_t totalFrames_ = 0;
    std::int32_t dropFrame_ = 0;
    std::int32_t relayout_ = 0;
    std::int32_t scrubCount_ = 0;
    std::int32_t scrubX_ = 0;
    std::int32_t lengthFocus_ = 0;
    std::int32_t paramEditFocus_ = 0;
    std::int32_t lengthSetByProgram_ = 0;
    std::int32_t dragMode_ = 2;
    CIntEdit* lengthEdit_ = nullptr;
    std::int32_t busy_ = 1;
    std::int32_t zoomPos_ = 100;
    CGuiDialog* selected_ = nullptr;
    QFont captionFont_;
    QSize initialClientSize_;
    QRect cancelRect_, okRect_, resetRect_, newLayerRect_;
    QMenuBar* menuBar_ = nullptr;
    QMenu* effectMenu_ = nullptr;
    QMenu* presetMenu_ = nullptr;
    QWidget* client_ = nullptr;
    QCheckBox* safeColor_ = nullptr;
    bool created_ = false;
    bool eventRegistered_ = false;
    int callingHost_ = 0;
};
} // namespace ui
