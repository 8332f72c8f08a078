#pragma once
// The desktop host's main window. It plays the editor's part for one filter instance of the
// plug-in: loads the module through the host kit, holds the effect's package (the document),
// a project and a clip, shows the live preview rendered on a worker thread, runs the preview
// transport that the plug-in's settings window drives through the host kit's preview control,
// opens that settings window with this window as its parent, and exports.
#include "ClipSource.h"
#include "FrameExport.h"
#include "PreviewRenderer.h"
#include "ProjectSettings.h"

#include "abi/IHvxPlugInRenderer.h"
#include "abi/IHvxPlugInVideoFilter.h"
#include "hostkit/PlugInLoader.h"
#include "platform/ComPtr.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSlider;

namespace studio {
class PreviewView;

class StudioWindow : public QMainWindow {
    Q_OBJECT
public:
    // Loads the plug-in (a failure is reported and leaves the studio showing the bare clip)
    // and starts on preset 5 with the sample title.
    explicit StudioWindow(const QString& plugInPath, const ProjectSettings& project = {},
                          QWidget* parent = nullptr);
    ~StudioWindow() override;

    // Every error goes through this; by default a message box. Tests record instead. Errors of
    // the constructor (a plug-in that does not load) arrive once the event loop runs.
    void SetErrorHandler(std::function<void(const QString&)> handler);
    // Asked before unsaved changes would be dropped: true to go on. By default a message box.
    void SetDiscardQuestion(std::function<bool(const QString&)> question);

    // What the menus do, callable directly. Each reports its own errors and returns false.
    bool LoadPlugIn(const QString& path);
    bool OpenPackage(const QString& path);
    bool SavePackage(const QString& path);
    bool ApplyPreset(std::int32_t id);
    bool SetClip(ClipSource::Kind kind, const QString& path);
    bool SetProject(const ProjectSettings& project);
    bool EditEffect();
    // Renders a range into PNG frames or a video behind a progress dialog that can cancel.
    ExportOutcome Export(std::int32_t first, std::int32_t last, const QString& folder,
                         const QString& video = {});
    // Moves the preview (as the slider does).
    void SeekTo(std::int32_t frame);

    // State, for tests and the screenshot run.
    hostkit::HostServices& Host() { return loader_.Host(); }
    IHvxPlugInRenderer* Renderer() const { return renderer_.Get(); }
    PreviewRenderer& Renderers() { return *preview_; }
    PreviewView& View() { return *view_; }
    bool IsEditing() const { return editing_; }
    bool IsModified() const { return modified_; }
    const std::vector<std::uint8_t>& Document() const { return document_; }
    const ProjectSettings& Project() const { return project_; }
    std::int32_t Position() const;
    // The newest frame shown, or null before the first.
    std::shared_ptr<const PreviewRenderer::Result> Shown() const { return shown_; }
    // Serial of the newest preview request.
    std::uint64_t RequestedSerial() const { return requested_; }
    std::int32_t DroppedFrames() const { return dropped_; }
    QString StatusText() const;
    QStringList RecentFiles() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildTransport();
    void RebuildRecentMenu();
    void AddRecentFile(const QString& path);
    void UpdateTitle();
    void UpdateActions();
    void UpdatePositionLabels(std::int32_t frame);
    void ApplyProjectToHost();

    bool MakeInstance(const std::vector<std::uint8_t>& bytes, QString& error);
    std::vector<std::uint8_t> InstancePackage() const;
    void ReleaseInstance();
    void CloseEditor();
    void FinishEditing(bool ok);
    bool ConfirmDiscard();

    void RequestFrame();
    void OnFrameReady(std::shared_ptr<const PreviewRenderer::Result> result);
    void OnPosition(std::int32_t frame);
    void OnTick();
    void Play(std::int32_t mode);
    void Step(std::int32_t delta);
    void ReportError(const QString& text);

    void OpenPackageDialog();
    void SavePackageAs();
    void ExportDialogRun(bool video);
    void ChooseClip(ClipSource::Kind kind);
    void EditProject();
    void ChooseBackground();

    static std::int32_t PositionEvent(std::int64_t event, std::int64_t a, std::int64_t b,
                                      void* context);

    hostkit::PlugInLoader loader_;
    ComPtr<IHvxPlugInRenderer> renderer_;
    ComPtr<IHvxPlugInVideoFilter> filter_;
    // The effect as last kept: opened, saved, chosen from the presets or accepted with OK.
    std::vector<std::uint8_t> document_;
    QString documentPath_;
    QString documentLabel_;
    bool modified_ = false;
    bool editing_ = false;
    bool callbacksRegistered_ = false;
    bool constructing_ = true;

    ProjectSettings project_;
    std::shared_ptr<ClipSource> clip_;

    PreviewRenderer* preview_ = nullptr;
    PreviewView* view_ = nullptr;
    std::shared_ptr<const PreviewRenderer::Result> shown_;
    std::uint64_t requested_ = 0;
    std::chrono::steady_clock::time_point changeTime_{};
    bool timingLog_ = false;

    QTimer clock_;
    bool wasPlaying_ = false;
    std::int32_t playedFrom_ = -1;
    std::int32_t dropped_ = 0;

    QSlider* slider_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QLabel* timecodeLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QAction* playAction_ = nullptr;
    QAction* loopAction_ = nullptr;
    QAction* editAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QMenu* presetMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* openAction_ = nullptr;

    std::function<void(const QString&)> errorHandler_;
    std::function<bool(const QString&)> discardQuestion_;
};
} // namespace studio
