// The desktop host driven offscreen through the real plug-in: the preview follows edits in the
// settings window and matches vmfx's frames, Cancel restores, exports equal vmfx render,
// scrubbing never waits for the worker, the transport moves the window's position, and
// failures leave the studio usable.
#include "StudioWindow.h"

#include "PreviewView.h"

#include "hostkit/Png.h"
#include "hostkit/PreviewControl.h"

#include "tests/support/LogFolder.h"
#include "tests/ui/SettingsWindowSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

using studio::StudioWindow;

namespace {
// The same size goes to the studio project and to vmfx's --size, so their frames compare pixel for
// pixel.
constexpr int kWidth = 160;
constexpr int kHeight = 90;

// A file that cannot be opened yields an empty vector, which the export test rejects.
std::vector<char> FileBytes(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StudioTest : public ::testing::Test {
protected:
    // A QApplication is made only when none exists. As a fixture member, app_ destroys it at the
    // end of the test that made it. Test mode and the fixed names keep settings and recent files
    // away from the user's own.
    void SetUp() override {
        if (!qApp)
            app_ = std::make_unique<QApplication>(argc_, argv_);
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("VantorelTest"));
        QCoreApplication::setApplicationName(QStringLiteral("vmfx-studio-tests"));
        ASSERT_TRUE(dir_.isValid());
    }

    // An empty argument loads the built plug-in from the binary folder. Errors are collected in
    // errors_ instead of being shown, and the discard question always answers yes, so nothing
    // blocks.
    std::unique_ptr<StudioWindow> NewStudio(const QString& plugIn = {}) {
        studio::ProjectSettings project;
        project.width = kWidth;
        project.height = kHeight;
        project.clipFrames = 30;
        auto window = std::make_unique<StudioWindow>(
            plugIn.isEmpty() ? QString::fromStdString(uitest::BinDir() + "/VantorelMotionFX.hvp")
                             : plugIn,
            project);
        window->SetErrorHandler([this](const QString& text) { errors_.push_back(text); });
        window->SetDiscardQuestion([](const QString&) { return true; });
        window->show();
        return window;
    }

    // Runs the event loop until the newest requested frame is on screen.
    static bool WaitShown(StudioWindow& w) {
        // Polls the event loop in 10 ms slices for up to 20 s. A frame counts only if its serial
        // has reached the newest request and the renderers are idle, so an older frame still on
        // screen does not end the wait.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            const auto shown = w.Shown();
            if (shown && shown->serial >= w.RequestedSerial() && w.Renderers().IsIdle())
                return true;
        }
        return false;
    }

    // Frame `frame` of the package as vmfx renders it from the sample title.
    hostkit::RgbaImage VmfxFrame(const std::vector<std::uint8_t>& package, int frame) {
        // counter_ gives each call its own package file and output folder. Frame 12 is read from
        // frame_0012.png. A failed step is only an EXPECT, so the returned image stays empty and
        // the caller's pixel comparison fails.
        const QString pck = dir_.filePath(QStringLiteral("ref%1.pck").arg(counter_));
        const QString out = dir_.filePath(QStringLiteral("ref%1").arg(counter_++));
        QFile file(pck);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(package.data()), qint64(package.size()));
        file.close();
        RunVmfx({"render", "--package", pck, "--size",
                 QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "--first",
                 QString::number(frame), "--last", QString::number(frame), "--sheet-step", "0",
                 "-o", out});
        hostkit::RgbaImage image;
        std::string error;
        EXPECT_TRUE(hostkit::ReadPng(
            QDir(out)
                .filePath(QStringLiteral("frame_%1.png").arg(frame, 4, 10, QLatin1Char('0')))
                .toStdString(),
            image, error))
            << error;
        return image;
    }

    // Merged channels put vmfx's error output into the failure message. An ASSERT here returns
    // only from this function, not from the test.
    static void RunVmfx(const QStringList& arguments) {
        QProcess vmfx;
        vmfx.setProcessChannelMode(QProcess::MergedChannels);
        vmfx.start(QString::fromStdString(uitest::BinDir() + "/vmfx"), arguments);
        ASSERT_TRUE(vmfx.waitForFinished(60000));
        ASSERT_EQ(vmfx.exitCode(), 0) << vmfx.readAll().toStdString();
    }

    // Only direct children of the studio window are searched, by object name.
    static QWidget* SettingsWindow(StudioWindow& w) {
        for (QObject* child : w.children())
            if (auto* widget = qobject_cast<QWidget*>(child);
                widget && widget->objectName() == QLatin1String("CVideoFilterDialog"))
                return widget;
        return nullptr;
    }
    static QWidget* Client(QWidget* window) {
        return window->findChild<QWidget*>(QStringLiteral("client"), Qt::FindDirectChildrenOnly);
    }

    // QApplication keeps a reference to argc and argv. Declaring them before app_ makes them
    // outlive it.
    int argc_ = 1;
    char arg0_[8] = "studio";
    char* argv_[2] = {arg0_, nullptr};
    std::unique_ptr<QApplication> app_;
    testsupport::LogFolder log_{"studio"};
    QTemporaryDir dir_;
    std::vector<QString> errors_;
    int counter_ = 0;
};
} // namespace

TEST_F(StudioTest, SettingsWindowEditReachesThePreviewAndCancelRestoresIt) {
    auto w = NewStudio();
    w->SeekTo(12);
    ASSERT_TRUE(WaitShown(*w));
    const std::vector<std::uint8_t> before = w->Shown()->image.pixels;
    EXPECT_EQ(w->Shown()->frame, 12);
    EXPECT_EQ(before, VmfxFrame(w->Document(), 12).pixels) << "preview equals vmfx's frame";

    ASSERT_TRUE(w->EditEffect());
    QWidget* window = SettingsWindow(*w);
    ASSERT_NE(window, nullptr) << "the settings window is the studio's child";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());

    // Safe Color in the window: parameters changed, applied, rendered again.
    auto* safeColor = uitest::Ctl<QCheckBox>(Client(window), uitest::kIdSafeColor);
    ASSERT_NE(safeColor, nullptr);
    // Toggling the box changes the parameters, and the preview renders again without OK.
    safeColor->click();
    ASSERT_TRUE(WaitShown(*w));
    const std::vector<std::uint8_t> changed = w->Shown()->image.pixels;
    EXPECT_NE(changed, before);
    std::vector<std::uint8_t> changedPackage;
    {
        ComPtr<IHvxPackage> package;
        // A package made from the live renderer carries the edited parameters. Document() still
        // holds the package from before the edit.
        ASSERT_EQ(w->Renderer()->CreatePck(package.Out(), 0, 0), S_OK);
        const auto* data = static_cast<const std::uint8_t*>(package->GetBuffer());
        changedPackage.assign(data, data + package->GetSize());
    }
    EXPECT_NE(changedPackage, w->Document()) << "the document waits for OK";
    EXPECT_EQ(changed, VmfxFrame(changedPackage, 12).pixels);

    // Cancel (confirming the question) restores the preview and the document.
    uitest::MessageBoxRecorder boxes;
    // The recorder answers the confirmation shown on Cancel with Yes.
    boxes.answers = {platform::kIdYes};
    QTest::mouseClick(uitest::Ctl(Client(window), uitest::kIdCancel), Qt::LeftButton);
    // Gives the dialog up to 100 rounds of 10 ms to close.
    for (int i = 0; i < 100 && w->IsEditing(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(w->IsEditing());
    EXPECT_EQ(SettingsWindow(*w), nullptr) << "closed after Cancel";
    ASSERT_TRUE(WaitShown(*w));
    EXPECT_EQ(w->Shown()->image.pixels, before);
    EXPECT_FALSE(w->IsModified());
    EXPECT_TRUE(errors_.empty());
}

TEST_F(StudioTest, OkKeepsTheEditAsTheDocument) {
    auto w = NewStudio();
    ASSERT_TRUE(WaitShown(*w));
    const std::vector<std::uint8_t> original = w->Document();
    ASSERT_TRUE(w->EditEffect());
    QWidget* window = SettingsWindow(*w);
    ASSERT_NE(window, nullptr);
    uitest::Ctl<QCheckBox>(Client(window), uitest::kIdSafeColor)->click();
    QTest::mouseClick(uitest::Ctl(Client(window), uitest::kIdOk), Qt::LeftButton);
    for (int i = 0; i < 100 && w->IsEditing(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(w->IsEditing());
    EXPECT_NE(w->Document(), original);
    EXPECT_TRUE(w->IsModified());
    // The asterisk in the title marks unsaved changes.
    EXPECT_TRUE(w->windowTitle().contains('*'));
}

TEST_F(StudioTest, ExportEqualsVmfxRenderByteForByte) {
    auto w = NewStudio();
    ASSERT_TRUE(WaitShown(*w));
    const QString studioOut = dir_.filePath(QStringLiteral("studio"));
    // Frames 0 to 9 inclusive. The check for frame_0010.png below shows the last frame is not
    // exceeded.
    EXPECT_EQ(w->Export(0, 9, studioOut), studio::ExportOutcome::Done);

    const QString pck = dir_.filePath(QStringLiteral("doc.pck"));
    ASSERT_TRUE(w->SavePackage(pck));
    const QString vmfxOut = dir_.filePath(QStringLiteral("vmfx"));
    RunVmfx({"render", "--package", pck, "--size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
             "--first", "0", "--last", "9", "--sheet-step", "0", "-o", vmfxOut});
    // Compares whole PNG files, so encoding must match as well as pixels.
    for (int f = 0; f <= 9; ++f) {
        const QString name = QStringLiteral("frame_%1.png").arg(f, 4, 10, QLatin1Char('0'));
        const auto ours = FileBytes(QDir(studioOut).filePath(name));
        ASSERT_FALSE(ours.empty()) << name.toStdString();
        EXPECT_EQ(ours, FileBytes(QDir(vmfxOut).filePath(name))) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QDir(studioOut).filePath("frame_0010.png")));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(StudioTest, ScrubbingCollapsesIntoTheNewestFrameWithoutWaiting) {
    auto w = NewStudio();
    ASSERT_TRUE(WaitShown(*w));
    // Hold the worker inside its next render; the UI thread keeps going meanwhile.
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false, release = false;
    // Only the first render after this call is held; the entered flag lets every later render pass
    // at once.
    w->Renderers().SetBeforeRenderHook([&](std::int32_t) {
        std::unique_lock lock(mutex);
        if (entered)
            return;
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    const std::size_t renderedBefore = w->Renderers().RenderedFrames().size();
    // Requests frame 3, whose render the hook then holds.
    w->SeekTo(3);
    {
        std::unique_lock lock(mutex);
        // Waits up to 10 s until the worker is held, so every slider change below happens while it
        // is blocked.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
    }
    // Scrubbing through the slider while the worker is held: every call returns.
    auto* slider = w->findChild<QSlider*>(QStringLiteral("timeSlider"));
    ASSERT_NE(slider, nullptr);
    // With the slider held down, each setValue from 4 to 20 must return although the worker is
    // held.
    slider->setSliderDown(true);
    for (int f = 4; f <= 20; ++f)
        slider->setValue(f);
    slider->setSliderDown(false);
    EXPECT_EQ(w->Position(), 20);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("frameLabel"))->text(),
              QStringLiteral("Frame 20 / 29"));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(WaitShown(*w));
    const auto rendered = w->Renderers().RenderedFrames();
    const std::vector<std::int32_t> after(rendered.begin() + renderedBefore, rendered.end());
    // Frame 3 was already being rendered when the hook held it. Of the later requests only 20, the
    // newest, is rendered.
    EXPECT_EQ(after, (std::vector<std::int32_t>{3, 20})) << "frames 4 to 19 were overtaken";
    EXPECT_EQ(w->Shown()->frame, 20);
}

TEST_F(StudioTest, TransportDrivesThePreviewControlAndTheWindowFollows) {
    auto w = NewStudio();
    ASSERT_TRUE(WaitShown(*w));
    ASSERT_TRUE(w->EditEffect());
    QWidget* window = SettingsWindow(*w);
    ASSERT_NE(window, nullptr);
    // The window registered for the position event as an editor's dialog does.
    bool windowRegistered = false;
    // Some registration must carry exactly this mask.
    for (const auto& r : w->Host().Notify().Registrations())
        windowRegistered |= r.mask == 0x8a00u;
    EXPECT_TRUE(windowRegistered);

    // The default project runs at 30 frames per second, so frame 7 reads 00:00:00:07.
    w->SeekTo(7);
    auto* label = uitest::Ctl<QLabel>(Client(window), uitest::kIdPositionLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains(QStringLiteral("7"))) << label->text().toStdString();
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("timecodeLabel"))->text(),
              QStringLiteral("00:00:00:07"));

    // Play from the window moves the studio's transport: ticks of the preview clock reach both.
    hostkit::PreviewControl& preview = w->Host().Preview();
    QTest::mouseClick(uitest::Ctl(Client(window), uitest::kIdPlay), Qt::LeftButton);
    ASSERT_TRUE(preview.IsPlaying());
    // Render slower than the clock: the held worker makes the ticks overtake it.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    // Unlike the scrubbing test, this hook holds every render until release.
    w->Renderers().SetBeforeRenderHook([&](std::int32_t) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return release; });
    });
    preview.Tick(1);
    QApplication::processEvents();
    preview.Tick(4);
    // Nothing runs on the UI thread between these reads, so the clock cannot move in between.
    const std::int32_t position = preview.Position();
    EXPECT_GE(position, 12);
    EXPECT_TRUE(label->text().contains(QString::number(position))) << label->text().toStdString();
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("frameLabel"))->text(),
              QStringLiteral("Frame %1 / 29").arg(position));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(WaitShown(*w));
    EXPECT_GE(w->Shown()->frame, 12);
    // Ticks that overtook the held worker must count as dropped frames, and the status text must
    // say so.
    EXPECT_GT(w->DroppedFrames(), 0);
    EXPECT_TRUE(w->StatusText().contains(QStringLiteral("dropped")))
        << w->StatusText().toStdString();
    // Stops the preview clock before the test ends.
    preview.StopPlay();
}

TEST_F(StudioTest, PackagesPresetsAndRecentFiles) {
    auto w = NewStudio();
    ASSERT_TRUE(WaitShown(*w));
    ASSERT_TRUE(w->ApplyPreset(12));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("Preset 12")));
    const std::vector<std::uint8_t> preset12 = w->Document();
    const QString path = dir_.filePath(QStringLiteral("p12.pck"));
    // Saving clears the modified flag and puts the absolute path first among recent files.
    ASSERT_TRUE(w->SavePackage(path));
    EXPECT_FALSE(w->IsModified());
    EXPECT_EQ(w->RecentFiles().value(0), QFileInfo(path).absoluteFilePath());

    ASSERT_TRUE(w->ApplyPreset(5));
    EXPECT_NE(w->Document(), preset12);
    // Opening must bring back exactly the saved bytes, replacing preset 5.
    ASSERT_TRUE(w->OpenPackage(path));
    EXPECT_EQ(w->Document(), preset12);
    ASSERT_TRUE(WaitShown(*w));
    EXPECT_EQ(w->Shown()->image.pixels, VmfxFrame(preset12, 0).pixels);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(StudioTest, FailuresGiveAMessageAndLeaveTheStudioUsable) {
    {
        // A plug-in that does not load: the clip shows without the effect.
        auto w = NewStudio(dir_.filePath(QStringLiteral("missing.hvp")));
        ASSERT_TRUE(WaitShown(*w));
        // Loading the missing plug-in reports one error. EditEffect must then fail with a second
        // one, while the clip still renders without the effect.
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_TRUE(errors_[0].contains(QStringLiteral("Cannot load the plug-in")));
        ASSERT_TRUE(WaitShown(*w));
        EXPECT_TRUE(w->Shown()->ok);
        EXPECT_FALSE(w->EditEffect());
        EXPECT_EQ(errors_.size(), 2u);
    }
    errors_.clear();
    auto w = NewStudio();
    ASSERT_TRUE(WaitShown(*w));
    const std::vector<std::uint8_t> document = w->Document();

    // A damaged package: refused, the effect stays.
    const QString damaged = dir_.filePath(QStringLiteral("damaged.pck"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length keeps the embedded zero bytes that a plain C string would cut off.
    file.write(QByteArray("\x01\x00\x01\x00\xff\xff\xff\x7f garbage", 20));
    file.close();
    // Each refusal adds exactly one message and leaves the document as it was.
    EXPECT_FALSE(w->OpenPackage(damaged));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(errors_.back().contains(QStringLiteral("damaged")));
    EXPECT_EQ(w->Document(), document);
    EXPECT_FALSE(w->OpenPackage(dir_.filePath(QStringLiteral("none.pck"))));
    EXPECT_EQ(errors_.size(), 2u);

    // A missing input file: refused, the sample title stays.
    EXPECT_FALSE(w->SetClip(studio::ClipSource::Kind::Picture, dir_.filePath("none.png")));
    EXPECT_EQ(errors_.size(), 3u);
    // A picture without alpha is refused as vmfx refuses it.
    QImage opaque(kWidth, kHeight, QImage::Format_RGB32);
    opaque.fill(Qt::red);
    ASSERT_TRUE(opaque.save(dir_.filePath("opaque.png")));
    EXPECT_FALSE(w->SetClip(studio::ClipSource::Kind::Picture, dir_.filePath("opaque.png")));
    EXPECT_EQ(errors_.size(), 4u);

    // After all the refusals the studio still renders frame 4 exactly as vmfx does from the
    // untouched document.
    w->SeekTo(4);
    ASSERT_TRUE(WaitShown(*w));
    EXPECT_EQ(w->Shown()->frame, 4);
    EXPECT_TRUE(w->Shown()->ok);
    EXPECT_EQ(w->Shown()->image.pixels, VmfxFrame(document, 4).pixels);
}

TEST_F(StudioTest, PictureClipAndProjectSettingsReachThePreview) {
    auto w = NewStudio();
    ASSERT_TRUE(WaitShown(*w));
    QImage picture(kWidth, kHeight, QImage::Format_RGBA8888);
    // A half-transparent still, so the clip has alpha and is accepted.
    picture.fill(QColor(200, 40, 40, 128));
    ASSERT_TRUE(picture.save(dir_.filePath("still.png")));
    ASSERT_TRUE(w->SetClip(studio::ClipSource::Kind::Picture, dir_.filePath("still.png")));
    ASSERT_TRUE(WaitShown(*w));
    EXPECT_TRUE(w->Shown()->ok);

    studio::ProjectSettings project = w->Project();
    project.rateIndex = 3; // 29.97 drop-frame
    project.clipFrames = 4000;
    ASSERT_TRUE(w->SetProject(project));
    std::int32_t rate[2] = {0, 0}, in = -1, out = -1;
    // The host kit must report the new rate as 30000/1001 and the last frame of the 4000-frame
    // clip as 3999.
    EXPECT_EQ(w->Host().Clip().GetClipRange(0, rate, &in, &out, 0), S_OK);
    EXPECT_EQ(rate[0], 30000);
    EXPECT_EQ(rate[1], 1001);
    EXPECT_EQ(out, 3999);
    EXPECT_EQ(w->Host().Project().IsDropFrame(), 1);
    // Frame 1800 at drop-frame reads ;02, as in the time-code test.
    w->SeekTo(1800);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("timecodeLabel"))->text(),
              QStringLiteral("00:01:00;02"));
    // The still no longer fits a new frame size: refused, the project stays.
    project.width = 320;
    EXPECT_FALSE(w->SetProject(project));
    EXPECT_EQ(w->Project().width, kWidth);
    EXPECT_EQ(errors_.size(), 1u);

    w->View().SetZoom(studio::PreviewView::Zoom::Actual);
    ASSERT_TRUE(WaitShown(*w));
    // At actual zoom the drawn frame has exactly the project's pixel size.
    EXPECT_EQ(w->View().FrameRect().size(), QSize(kWidth, kHeight));
}
