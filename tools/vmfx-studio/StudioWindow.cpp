/*
 * Main window that ties the loaded plug-in, its one filter instance, the clip and the host's
 * preview position together. The effect is kept as package bytes in document_. Presets, opened
 * files and cancelled edits each make a fresh instance through MakeInstance, and the settings
 * window edits that instance in place until its close decides whether document_ takes the result.
 * Each change of instance, clip, project or position ends in RequestFrame, which posts a snapshot
 * to the background PreviewRenderer, and finished frames come back through OnFrameReady. Playback
 * runs on the host preview's clock, polled by a 5 ms timer, and reaches the window as position
 * events.
 */
#include "StudioWindow.h"

#include "ExportDialog.h"
#include "PreviewView.h"
#include "ProjectDialog.h"
#include "VideoEncode.h"

#include "abi/HvxIdentifiers.h"
#include "hostkit/Package.h"
#include "hostkit/PackageFile.h"
#include "hostkit/PackageSource.h"
#include "hostkit/ParamNotify.h"
#include "model/PresetTable.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QToolBar>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace studio {
namespace {
// The editor's context value for the one instance the studio holds.
constexpr std::uint64_t kHostContext = 1;
// Preset id applied at start-up once the plug-in has loaded.
constexpr std::int32_t kStartPreset = 5;
// Upper bound on the length of the recent-files list.
constexpr int kRecentCount = 8;
constexpr std::int32_t kCurrentFrame = 2;

// Document label shown in the title when the effect came from a preset rather than a file.
QString PresetLabel(std::int32_t id) {
    return QStringLiteral("Preset %1 \"%2\"").arg(id).arg(QString::fromUtf8(PresetName(id)));
}
} // namespace

StudioWindow::StudioWindow(const QString& plugInPath, const ProjectSettings& project,
                           QWidget* parent)
    : QMainWindow(parent), project_(project) {
    setObjectName(QStringLiteral("StudioWindow"));
    // Any value of the variable turns the timing lines on, even an empty one.
    timingLog_ = std::getenv("VMFX_STUDIO_TIMING") != nullptr;
    preview_ = new PreviewRenderer(this);
    connect(preview_, &PreviewRenderer::FrameReady, this, &StudioWindow::OnFrameReady);
    view_ = new PreviewView(this);
    setCentralWidget(view_);
    // Menus and the transport are built before ApplyProjectToHost, which sets the slider's range.
    BuildMenus();
    BuildTransport();
    statusLabel_ = new QLabel(this);
    statusBar()->addWidget(statusLabel_, 1);
    resize(1000, 680);

    // Invalid settings fall back to the defaults instead of failing the window.
    if (!project_.Check().empty())
        project_ = ProjectSettings{};
    clip_ = std::make_shared<ClipSource>();
    std::string error;
    clip_->Open(ClipSource::Kind::SampleTitle, {}, project_.width, project_.height, error);
    ApplyProjectToHost();

    // The editor's side of the settings window: parameter changes are applied and shown,
    // closing keeps or restores, and the preview's position reaches us as it reaches the window.
    Host().Notify().SetParametersChangedHandler([this](std::uint64_t, IUnknown* renderer) {
        // Only changes from the instance this window holds count; anything else, including calls
        // after the instance is gone, is ignored.
        if (!renderer_ || renderer != static_cast<IUnknown*>(renderer_.Get()))
            return;
        changeTime_ = std::chrono::steady_clock::now();
        renderer_->ApplyParameters();
        RequestFrame();
    });
    Host().Notify().SetDialogClosedHandler([this](IUnknown* renderer, std::int32_t ok) {
        if (!renderer_ || renderer != static_cast<IUnknown*>(renderer_.Get()))
            return;
        // The window is still inside its own handler: close it once that has returned.
        QTimer::singleShot(0, this, [this, ok] { FinishEditing(ok != 0); });
    });
    // The flag keeps the destructor from unregistering a callback that never went in.
    callbacksRegistered_ = Succeeded(Host().Notify().RegisterEventCallback(
        hostkit::kHvxEventPosition, nullptr, kHostContext, &StudioWindow::PositionEvent, this));

    // The 5 ms timer drives playback polling and the play icon.
    clock_.setInterval(5);
    connect(&clock_, &QTimer::timeout, this, &StudioWindow::OnTick);
    clock_.start();

    // The start preset is tried only if the plug-in loaded; otherwise there is no instance.
    if (LoadPlugIn(plugInPath))
        ApplyPreset(kStartPreset);
    RebuildRecentMenu();
    UpdateActions();
    UpdateTitle();
    UpdatePositionLabels(Position());
    RequestFrame();
    // From here on, ReportError shows errors at once instead of deferring them.
    constructing_ = false;
}

StudioWindow::~StudioWindow() {
    // Teardown order matters: ticks and position events stop first, then handlers that capture
    // this are cleared, the settings window is closed and the worker joined. Instance references
    // go before the module is unloaded.
    clock_.stop();
    if (callbacksRegistered_)
        Host().Notify().UnregisterEventCallback(hostkit::kHvxEventPosition, nullptr, kHostContext,
                                                &StudioWindow::PositionEvent, this);
    Host().Notify().SetParametersChangedHandler({});
    Host().Notify().SetDialogClosedHandler({});
    CloseEditor();
    // Stopped before ReleaseInstance, whose Release then returns at once because the worker has
    // already ended the render job.
    preview_->Stop();
    ReleaseInstance();
    loader_.Unload();
}

void StudioWindow::SetErrorHandler(std::function<void(const QString&)> handler) {
    errorHandler_ = std::move(handler);
}

void StudioWindow::SetDiscardQuestion(std::function<bool(const QString&)> question) {
    discardQuestion_ = std::move(question);
}

void StudioWindow::ReportError(const QString& text) {
    // During construction the caller has not yet set its handler, so the message is retried once
    // the event loop runs.
    if (constructing_) { // shown once the window is up (and its handler set)
        QTimer::singleShot(0, this, [this, text] { ReportError(text); });
        return;
    }
    if (errorHandler_)
        errorHandler_(text);
    else
        QMessageBox::critical(this, QStringLiteral("vmfx-studio"), text);
}

bool StudioWindow::ConfirmDiscard() {
    // Nothing would be lost, so no question is asked.
    if (!modified_)
        return true;
    const QString text = tr("The effect has changes that are not saved. Discard them?");
    if (discardQuestion_)
        return discardQuestion_(text);
    // Cancel is the default, so Enter keeps the changes.
    return QMessageBox::question(this, QStringLiteral("vmfx-studio"), text,
                                 QMessageBox::Discard | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Discard;
}

// --- Menus and transport ------------------------------------------------------------------

void StudioWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    openAction_ = file->addAction(tr("&Open Effect Package…"), QKeySequence::Open, this,
                                  &StudioWindow::OpenPackageDialog);
    recentMenu_ = file->addMenu(tr("Open &Recent"));
    // Without a path, Save acts as Save As.
    saveAction_ = file->addAction(tr("&Save Effect Package"), QKeySequence::Save, this, [this] {
        if (documentPath_.isEmpty())
            SavePackageAs();
        else
            SavePackage(documentPath_);
    });
    file->addAction(tr("Save Effect Package &As…"), QKeySequence::SaveAs, this,
                    &StudioWindow::SavePackageAs);
    file->addSeparator();
    file->addAction(tr("&Export…"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                    [this] { ExportDialogRun(false); });
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);

    QMenu* clip = menuBar()->addMenu(tr("&Clip"));
    clip->addAction(tr("&Sample Title"), this,
                    [this] { SetClip(ClipSource::Kind::SampleTitle, {}); });
    clip->addAction(tr("PNG &Sequence…"), this, [this] { ChooseClip(ClipSource::Kind::Sequence); });
    clip->addAction(tr("Single &Picture…"), this,
                    [this] { ChooseClip(ClipSource::Kind::Picture); });
    clip->addSeparator();
    clip->addAction(tr("&Project Settings…"), this, &StudioWindow::EditProject);

    QMenu* effect = menuBar()->addMenu(tr("&Effect"));
    editAction_ = effect->addAction(tr("&Edit effect…"), QKeySequence(Qt::CTRL | Qt::Key_D), this,
                                    &StudioWindow::EditEffect);
    presetMenu_ = effect->addMenu(tr("&Presets"));
    QMenu* category = nullptr;
    // Entries appear under the last category seen; an entry before any category, or an id with no
    // entry, gets no menu item.
    for (std::int32_t id = 0; id < kPresetTableEnd; ++id) {
        const SPresetEntry* entry = GetPresetInfo(id);
        if (!entry)
            continue;
        if (entry->isCategory) {
            category = presetMenu_->addMenu(QString::fromUtf8(PresetName(id)));
        } else if (category) {
            category->addAction(
                QStringLiteral("%1  %2").arg(id).arg(QString::fromUtf8(PresetName(id))), this,
                [this, id] { ApplyPreset(id); });
        }
    }

    QMenu* view = menuBar()->addMenu(tr("&View"));
    auto* zoom = new QActionGroup(this);
    QAction* fit =
        view->addAction(tr("&Fit"), this, [this] { view_->SetZoom(PreviewView::Zoom::Fit); });
    QAction* actual =
        view->addAction(tr("&100 %"), this, [this] { view_->SetZoom(PreviewView::Zoom::Actual); });
    // The action groups make each pair mutually exclusive.
    for (QAction* a : {fit, actual}) {
        a->setCheckable(true);
        zoom->addAction(a);
    }
    fit->setChecked(true);
    view->addSeparator();
    auto* background = new QActionGroup(this);
    QAction* checker = view->addAction(tr("&Checkerboard Background"), this,
                                       [this] { view_->SetBackground(QColor()); });
    QAction* colour =
        view->addAction(tr("Background &Colour…"), this, &StudioWindow::ChooseBackground);
    for (QAction* a : {checker, colour}) {
        a->setCheckable(true);
        background->addAction(a);
    }
    checker->setChecked(true);
}

void StudioWindow::BuildTransport() {
    QToolBar* bar = new QToolBar(tr("Transport"), this);
    bar->setObjectName(QStringLiteral("transport"));
    bar->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, bar);
    const auto icon = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    bar->addAction(icon(QStyle::SP_MediaSkipBackward), tr("Step back"), this, [this] { Step(-1); })
        ->setShortcut(Qt::Key_Left);
    playAction_ = bar->addAction(icon(QStyle::SP_MediaPlay), tr("Play"), this,
                                 [this] { Play(kHvxPlayOnce); });
    playAction_->setShortcut(Qt::Key_Space);
    loopAction_ = bar->addAction(icon(QStyle::SP_BrowserReload), tr("Loop"), this,
                                 [this] { Play(kHvxPlayLoop); });
    bar->addAction(icon(QStyle::SP_MediaStop), tr("Stop"), this,
                   [this] { Host().Preview().StopPlay(); });
    bar->addAction(icon(QStyle::SP_MediaSkipForward), tr("Step forward"), this, [this] { Step(1); })
        ->setShortcut(Qt::Key_Right);
    slider_ = new QSlider(Qt::Horizontal, bar);
    slider_->setObjectName(QStringLiteral("timeSlider"));
    slider_->setMinimumWidth(240);
    // The seek comes back as a position event, which renders the frame; OnPosition blocks the
    // slider's signals so the value is not sent back again.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // Scrubbing moves the preview without the show flag; a release shows the frame.
        Host().Preview().SeekTo(kCurrentFrame, value, slider_->isSliderDown() ? 0 : 1);
    });
    bar->addWidget(slider_);
    frameLabel_ = new QLabel(bar);
    frameLabel_->setObjectName(QStringLiteral("frameLabel"));
    frameLabel_->setMinimumWidth(110);
    bar->addWidget(frameLabel_);
    timecodeLabel_ = new QLabel(bar);
    timecodeLabel_->setObjectName(QStringLiteral("timecodeLabel"));
    timecodeLabel_->setMinimumWidth(100);
    bar->addWidget(timecodeLabel_);
}

void StudioWindow::UpdateTitle() {
    // A saved path's file name wins over the preset label.
    QString name = documentPath_.isEmpty() ? documentLabel_ : QFileInfo(documentPath_).fileName();
    if (name.isEmpty())
        name = tr("no effect");
    setWindowTitle(QStringLiteral("%1%2 — vmfx-studio").arg(name, modified_ ? "*" : ""));
}

void StudioWindow::UpdateActions() {
    const bool haveEffect = renderer_.Get() != nullptr;
    editAction_->setEnabled(haveEffect);
    // The open settings window owns the effect until it closes.
    presetMenu_->setEnabled(haveEffect && !editing_);
    // Opening needs a loaded plug-in, since MakeInstance refuses to work without one.
    openAction_->setEnabled(loader_.Info() && !editing_);
    recentMenu_->setEnabled(loader_.Info() && !editing_);
    saveAction_->setEnabled(haveEffect);
}

void StudioWindow::RebuildRecentMenu() {
    recentMenu_->clear();
    const QStringList files = RecentFiles();
    for (const QString& path : files)
        recentMenu_->addAction(path, this, [this, path] {
            if (ConfirmDiscard())
                OpenPackage(path);
        });
    if (files.isEmpty())
        recentMenu_->addAction(tr("(none)"))->setEnabled(false);
}

QStringList StudioWindow::RecentFiles() const {
    return QSettings().value(QStringLiteral("recentFiles")).toStringList();
}

void StudioWindow::AddRecentFile(const QString& path) {
    QSettings settings;
    QStringList files = settings.value(QStringLiteral("recentFiles")).toStringList();
    // Paths are stored absolute and deduplicated, newest first, and cut to 8: re-adding the third
    // entry moves it to the front without growing the list.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > kRecentCount)
        files.removeLast();
    settings.setValue(QStringLiteral("recentFiles"), files);
    RebuildRecentMenu();
}

QString StudioWindow::StatusText() const {
    return statusLabel_->text();
}

// --- The plug-in and its instance ---------------------------------------------------------

bool StudioWindow::LoadPlugIn(const QString& path) {
    if (!loader_.Load(path.toStdString())) {
        ReportError(tr("Cannot load the plug-in %1:\n%2\n\nThe preview shows the clip without "
                       "the effect.")
                        .arg(path, QString::fromStdString(loader_.Error())));
        return false;
    }
    return true;
}

bool StudioWindow::MakeInstance(const std::vector<std::uint8_t>& bytes, QString& error) {
    if (!loader_.Info()) {
        error = tr("No plug-in is loaded.");
        return false;
    }
    auto package = hostkit::Package::FromBytes(bytes);
    // The renderer may exist while the result still reports failure, so both are checked.
    hostkit::PlugInLoader::Instance made = loader_.CreateInstance(package.Get(), kHostContext);
    if (!made.renderer) {
        error = tr("The plug-in made no filter instance (0x%1).")
                    .arg(static_cast<unsigned>(made.result), 8, 16, QLatin1Char('0'));
        return false;
    }
    if (Failed(made.result)) {
        error = tr("The package is damaged: the plug-in cannot read it (0x%1).")
                    .arg(static_cast<unsigned>(made.result), 8, 16, QLatin1Char('0'));
        return false;
    }
    ComPtr<IHvxPlugInVideoFilter> filter;
    if (Failed(made.renderer.As(hvx::IID_IHvxPlugInVideoFilter, filter))) {
        error = tr("The filter instance has no render interface.");
        return false;
    }
    // The old instance, and any settings window open on it, is replaced only after every check
    // passes; a failure leaves the current effect untouched.
    CloseEditor();
    renderer_ = made.renderer;
    filter_ = filter;
    return true;
}

std::vector<std::uint8_t> StudioWindow::InstancePackage() const {
    if (!renderer_)
        return {};
    ComPtr<IHvxPackage> package;
    // Empty when there is no instance or the plug-in yields no package; callers treat empty as
    // nothing to keep.
    if (Failed(renderer_->CreatePck(package.Out(), 0, 0)) || !package || !package->GetBuffer())
        return {};
    const auto* data = static_cast<const std::uint8_t*>(package->GetBuffer());
    // Copies the package bytes, so the result outlives the package object.
    return {data, data + package->GetSize()};
}

void StudioWindow::ReleaseInstance() {
    CloseEditor();
    // Waits for any render in progress, so the worker drops its references before these are
    // dropped.
    preview_->Release();
    filter_ = {};
    renderer_ = {};
}

bool StudioWindow::ApplyPreset(std::int32_t id) {
    // Refused while the settings window is open, since it owns the effect.
    if (editing_)
        return false;
    std::vector<std::uint8_t> bytes;
    std::string label, error;
    if (!hostkit::LoadPackage(std::to_string(id), {}, bytes, label, error)) {
        ReportError(QString::fromStdString(error));
        return false;
    }
    QString problem;
    if (!MakeInstance(bytes, problem)) {
        ReportError(problem);
        return false;
    }
    // Only the very first effect loaded counts as unmodified; a later preset replaces the document
    // and marks it changed.
    const bool first = document_.empty();
    // The document is the instance's own package, not the preset bytes it was made from.
    document_ = InstancePackage();
    // With no path, Save will ask for one.
    documentPath_.clear();
    documentLabel_ = PresetLabel(id);
    modified_ = !first;
    UpdateTitle();
    UpdateActions();
    RequestFrame();
    return true;
}

bool StudioWindow::OpenPackage(const QString& path) {
    if (editing_)
        return false;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!hostkit::ReadPackageFile(path.toStdString(), bytes, error)) {
        ReportError(tr("Cannot open %1:\n%2").arg(path, QString::fromStdString(error)));
        return false;
    }
    QString problem;
    if (!MakeInstance(bytes, problem)) {
        ReportError(tr("Cannot open %1:\n%2").arg(path, problem));
        return false;
    }
    document_ = InstancePackage();
    documentPath_ = path;
    modified_ = false;
    AddRecentFile(path);
    UpdateTitle();
    UpdateActions();
    RequestFrame();
    return true;
}

bool StudioWindow::SavePackage(const QString& path) {
    // While the settings window is open, the applied parameters are what is saved.
    const std::vector<std::uint8_t> bytes = editing_ ? InstancePackage() : document_;
    if (bytes.empty()) {
        ReportError(tr("There is no effect to save."));
        return false;
    }
    // Written beside the old file and renamed over it: a failed save leaves the old one whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size()) ||
        !file.commit()) {
        ReportError(tr("Cannot save %1:\n%2").arg(path, file.errorString()));
        return false;
    }
    // While editing, document_ still holds the effect as it was opened, so neither its path nor
    // the modified flag changes.
    if (!editing_) {
        documentPath_ = path;
        modified_ = false;
    }
    AddRecentFile(path);
    UpdateTitle();
    return true;
}

void StudioWindow::OpenPackageDialog() {
    if (!ConfirmDiscard())
        return;
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Effect Package"),
                                                      QFileInfo(documentPath_).path(),
                                                      tr("Effect packages (*.pck);;All files (*)"));
    if (!path.isEmpty())
        OpenPackage(path);
}

void StudioWindow::SavePackageAs() {
    QString path = QFileDialog::getSaveFileName(this, tr("Save Effect Package"), documentPath_,
                                                tr("Effect packages (*.pck)"));
    if (path.isEmpty())
        return;
    // An extension is added only when none was typed: fire becomes fire.pck, while fire.bin stays
    // as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pck");
    SavePackage(path);
}

// --- The settings window ------------------------------------------------------------------

bool StudioWindow::EditEffect() {
    if (!renderer_) {
        ReportError(tr("No effect is loaded, so there is nothing to edit."));
        return false;
    }
    const HRESULT opened = renderer_->OpenDialog(static_cast<HvxWindowHandle>(winId()), 0, 0);
    if (Failed(opened)) {
        ReportError(tr("The plug-in could not open its settings window (0x%1).")
                        .arg(static_cast<unsigned>(opened), 8, 16, QLatin1Char('0')));
        return false;
    }
    // If the window opens but cannot be shown, it is closed again before returning, and editing_
    // is never set.
    if (Failed(renderer_->ShowDialogWindow(1))) {
        ReportError(tr("The plug-in could not show its settings window."));
        renderer_->CloseDialog(0);
        return false;
    }
    editing_ = true;
    // The settings window opens where the plug-in puts it; when that covers the preview, it
    // goes beside this window, as an editor places its tool windows.
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child);
            w && w->isWindow() && w->isVisible() && w->frameGeometry().intersects(frameGeometry()))
            w->move(frameGeometry().right() + 8, frameGeometry().top());
    // Disables presets and opening while the window owns the effect.
    UpdateActions();
    return true;
}

void StudioWindow::CloseEditor() {
    if (!editing_ || !renderer_)
        return;
    // Cleared before CloseDialog, so a dialog-closed notice caused by this close finds editing_
    // false and FinishEditing returns at once.
    editing_ = false;
    renderer_->CloseDialog(0);
    UpdateActions();
}

void StudioWindow::FinishEditing(bool ok) {
    if (!editing_)
        return;
    // The instance is read after the window closes, so it holds whatever was applied.
    CloseEditor();
    const std::vector<std::uint8_t> now = InstancePackage();
    if (ok) {
        // An OK that changed nothing, or a package that could not be read, leaves the document and
        // the modified flag as they were.
        if (!now.empty() && now != document_) {
            document_ = now;
            modified_ = true;
        }
    } else if (now != document_) {
        // The window restores the record it was opened with; should the instance still differ
        // from the kept effect, it is made again from it.
        QString error;
        // Rebuilding also runs when the package could not be read, since an empty package differs
        // from the document.
        if (!MakeInstance(document_, error))
            ReportError(error);
    }
    UpdateTitle();
    UpdateActions();
    RequestFrame();
}

// --- Project and clip ---------------------------------------------------------------------

void StudioWindow::ApplyProjectToHost() {
    const FrameRate& rate = project_.Rate();
    hostkit::HostServices& host = Host();
    host.Project().SetFrameRate(rate.numerator, rate.denominator);
    host.Project().SetDropFrame(rate.dropFrame);
    // The clip spans frames 0 to clipFrames - 1: 120 frames give 0 to 119.
    host.Clip().SetClipRange(rate.numerator, rate.denominator, 0, project_.clipFrames - 1);
    host.Preview().SetFrameRate(rate.numerator, rate.denominator);
    host.Preview().SetFrameCount(project_.clipFrames);
    // Blocks valueChanged, which would otherwise send a seek while the range and value are being
    // set.
    const QSignalBlocker block(slider_);
    slider_->setRange(0, project_.clipFrames - 1);
    slider_->setValue(Position());
}

bool StudioWindow::SetProject(const ProjectSettings& project) {
    if (const std::string problem = project.Check(); !problem.empty()) {
        ReportError(QString::fromStdString(problem));
        return false;
    }
    // The clip is reopened with the same kind and path only when the frame size changes; on
    // failure neither the clip nor the project changes.
    if (project.width != project_.width || project.height != project_.height) {
        auto clip = std::make_shared<ClipSource>();
        std::string error;
        if (!clip->Open(clip_->GetKind(), clip_->Path(), project.width, project.height, error)) {
            ReportError(tr("The clip does not fit the new frame size:\n%1")
                            .arg(QString::fromStdString(error)));
            return false;
        }
        clip_ = clip;
    }
    project_ = project;
    ApplyProjectToHost();
    UpdatePositionLabels(Position());
    RequestFrame();
    return true;
}

bool StudioWindow::SetClip(ClipSource::Kind kind, const QString& path) {
    auto clip = std::make_shared<ClipSource>();
    std::string error;
    if (!clip->Open(kind, path.toStdString(), project_.width, project_.height, error)) {
        ReportError(tr("Cannot use this clip:\n%1").arg(QString::fromStdString(error)));
        return false;
    }
    // Replaced only after a successful open, so a bad choice keeps the current clip.
    clip_ = clip;
    RequestFrame();
    return true;
}

void StudioWindow::ChooseClip(ClipSource::Kind kind) {
    QString path;
    if (kind == ClipSource::Kind::Sequence)
        path = QFileDialog::getExistingDirectory(this, tr("Folder of PNG frames with alpha"));
    else
        path = QFileDialog::getOpenFileName(this, tr("Picture with alpha"), {},
                                            tr("PNG pictures (*.png)"));
    // A cancelled file dialog returns empty, and nothing changes.
    if (!path.isEmpty())
        SetClip(kind, path);
}

void StudioWindow::EditProject() {
    ProjectDialog dialog(project_, this);
    if (dialog.exec() == QDialog::Accepted)
        SetProject(dialog.Settings());
}

void StudioWindow::ChooseBackground() {
    // Starts from the current colour, or black while the checkerboard is shown; a cancelled dialog
    // gives an invalid colour, which is ignored so the current background stays.
    const QColor colour = QColorDialog::getColor(
        view_->Background().isValid() ? view_->Background() : QColor(Qt::black), this);
    if (colour.isValid())
        view_->SetBackground(colour);
}

// --- Preview and transport ----------------------------------------------------------------

std::int32_t StudioWindow::Position() const {
    // Host() is not const, so the cast is needed here.
    return const_cast<StudioWindow*>(this)->Host().Preview().Position();
}

void StudioWindow::RequestFrame() {
    // Everything the worker needs is copied into the request, so later changes here do not reach a
    // render in progress.
    PreviewRenderer::Request request;
    request.filter = filter_;
    request.project = project_;
    request.clip = clip_;
    request.frame = Position();
    // Remembers the newest serial, so OnFrameReady can tell the latest request's failure from
    // older ones.
    requested_ = preview_->Post(std::move(request));
}

void StudioWindow::OnFrameReady(std::shared_ptr<const PreviewRenderer::Result> result) {
    // A frame overtaken by a newer one that has already been shown is not shown again.
    if (shown_ && result->serial < shown_->serial)
        return;
    // Failures never replace shown_, so the last good frame stays on screen.
    if (!result->ok) {
        statusLabel_->setText(QString::fromStdString(result->error));
        // Only the newest request's failure is worth a box, and only when nothing is playing.
        if (result->serial == requested_ && !Host().Preview().IsPlaying())
            ReportError(QString::fromStdString(result->error));
        return;
    }
    shown_ = result;
    view_->SetImage(result->display);
    // wasPlaying_ lets a frame that arrives after playback stops, but before the next tick, still
    // count.
    if (Host().Preview().IsPlaying() || wasPlaying_) {
        if (playedFrom_ >= 0) {
            // Counts the frames skipped since the last shown one: from 10 to 13 skips 11 and 12, a
            // gap of 2.
            std::int32_t gap = result->frame - playedFrom_ - 1;
            if (result->frame < playedFrom_) // a loop went round
                gap = project_.clipFrames - 1 - playedFrom_ + result->frame;
            dropped_ += std::max(0, gap);
        }
        playedFrom_ = result->frame;
    }
    QString status = tr("Frame %1 rendered in %2 ms")
                         .arg(result->frame)
                         .arg(result->renderMilliseconds, 0, 'f', 1);
    if (dropped_ > 0)
        status += tr(" — %1 frames dropped: rendering is slower than %2 frames per second")
                      .arg(dropped_)
                      .arg(QString::fromUtf8(project_.Rate().label));
    statusLabel_->setText(status);
    if (timingLog_) {
        const auto now = std::chrono::steady_clock::now();
        view_->repaint(); // painted now, so that the figure includes the display
        const double shownMs = std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - result->requested)
                                   .count();
        // Negative when the parameter change came after this frame's request, so the change is not
        // credited to it; the figure is also left out beyond 5 seconds.
        const double sinceChange = changeTime_ > result->requested
                                       ? -1
                                       : std::chrono::duration<double, std::milli>(
                                             std::chrono::steady_clock::now() - changeTime_)
                                             .count();
        (void)now;
        std::fprintf(stderr,
                     "vmfx-studio: frame %d %dx%d render %.1f ms, shown %.1f ms after its "
                     "request%s\n",
                     result->frame, result->image.width, result->image.height,
                     result->renderMilliseconds, shownMs,
                     sinceChange >= 0 && sinceChange < 5000
                         ? QStringLiteral(", %1 ms after the parameter change")
                               .arg(sinceChange, 0, 'f', 1)
                               .toUtf8()
                               .constData()
                         : "");
    }
}

std::int32_t StudioWindow::PositionEvent(std::int64_t, std::int64_t a, std::int64_t,
                                         void* context) {
    auto* self = static_cast<StudioWindow*>(context);
    // The frame number arrives in the second argument.
    const auto frame = static_cast<std::int32_t>(a);
    // The host may call from another thread; the window is then reached through a queued call on
    // its own thread.
    if (QThread::currentThread() == self->thread())
        self->OnPosition(frame);
    else
        QMetaObject::invokeMethod(
            self, [self, frame] { self->OnPosition(frame); }, Qt::QueuedConnection);
    return 0;
}

void StudioWindow::OnPosition(std::int32_t frame) {
    // While the user holds the slider its value is left alone, and signals are blocked so the
    // update does not seek again.
    if (!slider_->isSliderDown()) {
        const QSignalBlocker block(slider_);
        slider_->setValue(frame);
    }
    UpdatePositionLabels(frame);
    RequestFrame();
}

void StudioWindow::UpdatePositionLabels(std::int32_t frame) {
    frameLabel_->setText(tr("Frame %1 / %2").arg(frame).arg(project_.clipFrames - 1));
    timecodeLabel_->setText(QString::fromStdString(Timecode(frame, project_.Rate())));
}

void StudioWindow::OnTick() {
    hostkit::PreviewControl& preview = Host().Preview();
    const bool playing = preview.IsPlaying();
    // When playback starts, the dropped count restarts from the last shown frame, or from -1 when
    // none has been shown, so the first frame is not counted as a gap.
    if (playing && !wasPlaying_) {
        dropped_ = 0;
        playedFrom_ = shown_ ? shown_->frame : -1;
    }
    wasPlaying_ = playing;
    if (playing)
        preview.Poll(); // moves the position by the clock; the position event renders
    // The pause icon appears only in play-once mode; looping keeps the play icon.
    playAction_->setIcon(style()->standardIcon(
        playing && preview.Mode() == kHvxPlayOnce ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

void StudioWindow::Play(std::int32_t mode) {
    hostkit::PreviewControl& preview = Host().Preview();
    // Either button stops playback while it runs, whatever mode started it.
    if (preview.GetPlayState() == kHvxPlaying)
        preview.StopPlay();
    else
        preview.StartPlay(mode);
}

void StudioWindow::Step(std::int32_t delta) {
    const std::int32_t frame = Position() + delta;
    // Steps off either end are ignored, so stepping back from frame 0 does nothing.
    if (frame < 0 || frame >= project_.clipFrames)
        return;
    Host().Preview().SeekTo(kCurrentFrame, frame, 1);
}

void StudioWindow::SeekTo(std::int32_t frame) {
    Host().Preview().SeekTo(kCurrentFrame, frame, 1);
}

// --- Export -------------------------------------------------------------------------------

ExportOutcome StudioWindow::Export(std::int32_t first, std::int32_t last, const QString& folder,
                                   const QString& video) {
    // Exports render from a fresh instance of the effect as it stands (applied edits
    // included), so that the frames are those a fresh vmfx render writes.
    ComPtr<IHvxPlugInVideoFilter> filter;
    // Without an instance both stay empty, and the export goes ahead with no filter.
    ComPtr<IHvxPlugInRenderer> renderer;
    if (renderer_) {
        auto package = hostkit::Package::FromBytes(InstancePackage());
        auto made = loader_.CreateInstance(package.Get(), kHostContext);
        if (!made.renderer || Failed(made.result) ||
            Failed(made.renderer.As(hvx::IID_IHvxPlugInVideoFilter, filter))) {
            ReportError(tr("The plug-in made no filter instance for the export."));
            return ExportOutcome::Failed;
        }
        // The renderer is held here until the worker has joined, so the filter's object stays
        // alive for the whole export.
        renderer = made.renderer;
    }
    ExportSpec spec;
    spec.project = project_;
    spec.clipKind = clip_->GetKind();
    spec.clipPath = clip_->Path();
    spec.first = first;
    spec.last = last;
    spec.folder = folder.toStdString();
    spec.video = video.toStdString();

    std::atomic<bool> cancel{false};
    std::atomic<std::int32_t> done{0};
    std::atomic<bool> finished{false};
    ExportOutcome outcome = ExportOutcome::Failed;
    std::string error;
    QProgressDialog progress(video.isEmpty() ? tr("Exporting PNG frames…") : tr("Exporting video…"),
                             tr("Cancel"), 0, last - first + 1, this);
    progress.setWindowTitle(tr("Export"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setObjectName(QStringLiteral("exportProgress"));
    connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });
    // The worker and the poll lambda capture locals by reference, and the join below keeps those
    // locals alive long enough. The worker drops its own filter reference before it sets finished.
    std::thread worker([&] {
        outcome = ExportRange(
            filter.Get(), spec, cancel, [&done](std::int32_t n, std::int32_t) { done = n; }, error);
        filter = {};
        finished = true;
    });
    // A local event loop keeps the UI and the progress dialog responsive while the worker runs,
    // and quits once finished is seen.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, [&] {
        if (cancel)
            progress.setLabelText(tr("Cancelling after this frame…"));
        else if (done == last - first + 1 && !video.isEmpty())
            progress.setLabelText(tr("Encoding the video with ffmpeg…"));
        // Held one below the maximum, since reaching it would let the dialog reset while encoding
        // may still be running; 10 frames show at most 9.
        progress.setValue(std::min<std::int32_t>(done, last - first));
        if (finished)
            loop.quit();
    });
    poll.start();
    loop.exec();
    worker.join();
    progress.reset();
    // Released only after the worker has let go of its filter.
    renderer = {};
    if (outcome == ExportOutcome::Failed)
        ReportError(tr("The export failed:\n%1").arg(QString::fromStdString(error)));
    else if (outcome == ExportOutcome::Cancelled)
        statusLabel_->setText(tr("Export cancelled; the frames written so far are kept."));
    else
        statusLabel_->setText(tr("Exported frames %1 to %2.").arg(first).arg(last));
    return outcome;
}

void StudioWindow::ExportDialogRun(bool) {
    // Offers the whole clip, frames 0 to clipFrames - 1.
    ExportDialog dialog(0, project_.clipFrames - 1, project_.clipFrames, vmfx::HaveFfmpeg(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString target = dialog.Target();
    if (dialog.IsVideo()) {
        if (QFileInfo::exists(target) &&
            QMessageBox::question(this, tr("Export"), tr("%1 exists. Replace it?").arg(target)) !=
                QMessageBox::Yes)
            return;
        Export(dialog.First(), dialog.Last(), {}, target);
        return;
    }
    // Asks once for the whole range, stopping at the first frame file that already exists.
    for (std::int32_t f = dialog.First(); f <= dialog.Last(); ++f)
        if (QFileInfo::exists(QString::fromStdString(ExportFramePath(target.toStdString(), f)))) {
            if (QMessageBox::question(this, tr("Export"),
                                      tr("The folder already holds frames of this range. "
                                         "Replace them?")) != QMessageBox::Yes)
                return;
            break;
        }
    Export(dialog.First(), dialog.Last(), target);
}

void StudioWindow::closeEvent(QCloseEvent* event) {
    if (!ConfirmDiscard()) {
        event->ignore();
        return;
    }
    // Playback stops and the settings window closes before the window goes.
    Host().Preview().StopPlay();
    CloseEditor();
    event->accept();
}
} // namespace studio
