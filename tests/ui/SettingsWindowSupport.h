#pragma once
// The settings window driven as an editor drives it: the real module loaded through the host
// kit, a QApplication on the test thread, an instance holding a record, its window opened and
// shown, and helpers that find the window's controls by their names ("ctl<id>") and send mouse
// and key input the way a user would.
#include "hostkit/Package.h"
#include "hostkit/PlugInLoader.h"
#include "hostkit/RenderInfo.h"
#include "hostkit/RenderJob.h"
#include "hostkit/VideoFrame.h"
#include "model/Presets.h"
#include "model/VideoFilterParameter.h"
#include "platform/MessageBox.h"

#include "tests/support/LogFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace uitest {
inline std::string BinDir() {
    const char* dir = std::getenv("VMFX_BIN_DIR");
    return dir ? dir : ".";
}

// Control ids the tests use.
enum : int {
    kIdOk = 1,
    kIdSafeColor = 13010,
    kIdPanelColumn = 13011,
    kIdZoomBar = 13015,
    kIdHeaderStrip = 13016,
    kIdRulerStrip = 13017,
    kIdPositionLabel = 13019,
    kIdPlay = 13020,
    kIdLoop = 13021,
    kIdStop = 13022,
    kIdUndo = 13023,
    kIdRedo = 13024,
    kIdNewLayer = 13025,
    kIdCancel = 13032,
    kIdReset = 13033,
    kIdLength = 13051,
    kIdLengthSpin = 13057,
    kIdParamName = 13034,
    kIdIntEdit = 13035,
    kIdFloatEdit = 13045,
    kIdEffectName = 13018,
    kIdEnabled = 13014,
    kIdExpand = 13012,
    kIdPrevKey = 13048,
    kIdSetKey = 13049,
    kIdNextKey = 13050,
};

inline QWidget* Ctl(const QWidget* parent, int id) {
    return parent ? parent->findChild<QWidget*>(QStringLiteral("ctl%1").arg(id),
                                                Qt::FindDirectChildrenOnly)
                  : nullptr;
}
template <class W> W* Ctl(const QWidget* parent, int id) {
    return qobject_cast<W*>(Ctl(parent, id));
}

// A record holding a built-in preset.
inline CVideoFilterParameter PresetRecord(int id) {
    CVideoFilterParameter record;
    record.SetDefaultRecord();
    EXPECT_TRUE(GetPreset(id, record.layers));
    return record;
}

inline ComPtr<hostkit::Package> PackageOf(const CVideoFilterParameter& record) {
    std::vector<std::uint8_t> bytes(record.GetPackedSize());
    EXPECT_TRUE(record.Pack(bytes.data(), bytes.size()));
    return hostkit::Package::FromBytes(bytes);
}

// The instance's own record, as the editor would store it.
inline CVideoFilterParameter StoredRecord(IHvxPlugInRenderer* renderer) {
    CVideoFilterParameter record;
    ComPtr<IHvxPackage> package;
    EXPECT_EQ(renderer->CreatePck(package.Out(), 0, 0), S_OK);
    if (package) {
        EXPECT_TRUE(record.Unpack(static_cast<const std::uint8_t*>(package->GetBuffer()),
                                  package->GetSize()));
    }
    return record;
}

// Sends a mouse event straight to a widget, as the window system would after hit-testing.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, QPoint pos) {
    SendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
inline void DragTo(QWidget* w, QPoint pos) {
    SendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}
inline void Release(QWidget* w, QPoint pos) {
    SendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// Answers the module's real message boxes: records each box's text and presses the scripted
// button (Yes, No...; the default button when the script has run out).
class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts.push_back(box->text().toStdString());
            QAbstractButton* button = box->defaultButton();
            if (!answers.empty()) {
                const int a = answers.front();
                answers.erase(answers.begin());
                button = box->button(a == platform::kIdYes  ? QMessageBox::Yes
                                     : a == platform::kIdNo ? QMessageBox::No
                                     : a == platform::kIdOk ? QMessageBox::Ok
                                                            : QMessageBox::Cancel);
            }
            if (button)
                button->click();
        });
        timer_.start();
    }
    std::vector<std::string> texts;
    std::vector<int> answers;

private:
    QTimer timer_;
};

class SettingsWindowTest : public ::testing::Test {
public:
    static QWidget* EffectPanelAt(QWidget* window, int index) { return EffectPanel(window, index); }

protected:
    void SetUp() override {
        if (!qApp)
            app_ = std::make_unique<QApplication>(argc_, argv_);
        ASSERT_TRUE(loader_.Load(BinDir() + "/VantorelMotionFX.hvp")) << loader_.Error();
    }
    void TearDown() override {
        instances_.clear();
        loader_.Unload();
    }

    hostkit::HostServices& Host() { return loader_.Host(); }

    ComPtr<IHvxPlugInRenderer> NewInstance(const CVideoFilterParameter& record,
                                           std::uint64_t hostContext = 77) {
        auto package = PackageOf(record);
        auto made = loader_.CreateInstance(package.Get(), hostContext);
        EXPECT_EQ(made.result, S_OK);
        instances_.push_back(made.renderer);
        return made.renderer;
    }

    // Opens and shows the window of an instance; the window, or null.
    QWidget* OpenWindow(IHvxPlugInRenderer* renderer) {
        if (renderer->OpenDialog(0, 0, 0) != S_OK)
            return nullptr;
        QWidget* before = FindWindow(nullptr);
        (void)before;
        EXPECT_EQ(renderer->ShowDialogWindow(1), S_OK);
        QWidget* window = LastWindow();
        if (window) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }

    // The newest settings window (the one opened last).
    static QWidget* LastWindow() {
        QWidget* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("CVideoFilterDialog"))
                found = w;
        return found;
    }
    static QWidget* FindWindow(QWidget*) { return LastWindow(); }
    static int WindowCount() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("CVideoFilterDialog"))
                ++n;
        return n;
    }
    static QWidget* Client(QWidget* window) {
        return window->findChild<QWidget*>(QStringLiteral("client"), Qt::FindDirectChildrenOnly);
    }
    static QWidget* Column(QWidget* window) { return Ctl(Client(window), kIdPanelColumn); }
    // Row panels in display order.
    static std::vector<QWidget*> Panels(QWidget* window) {
        std::vector<QWidget*> out;
        for (QObject* o : Column(window)->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->objectName().startsWith('C'))
                out.push_back(w);
        return out;
    }
    // The effect panel at index among the effect panels, and the parameter panel named label
    // under it.
    static QWidget* EffectPanel(QWidget* window, int index) {
        int i = 0;
        for (QWidget* p : Panels(window))
            if (p->objectName() == QLatin1String("CEffectDialog") && i++ == index)
                return p;
        return nullptr;
    }
    static QWidget* ParameterPanel(QWidget* window, int effectIndex, const QString& label) {
        int effect = -1;
        for (QWidget* p : Panels(window)) {
            if (p->objectName() == QLatin1String("CEffectDialog"))
                ++effect;
            else if (effect == effectIndex && p->objectName().endsWith("ParameterDialog")) {
                if (auto* name = Ctl<QLabel>(p, kIdParamName); name && name->text() == label)
                    return p;
            }
        }
        return nullptr;
    }
    static QLineEdit* EditOf(QWidget* panel) {
        if (auto* e = Ctl<QLineEdit>(panel, kIdIntEdit))
            return e;
        return Ctl<QLineEdit>(panel, kIdFloatEdit);
    }

    // Types text into an edit as a user does: click (selects all), type, then leave the edit.
    void TypeInto(QLineEdit* edit, const QString& text, QWidget* leaveTo) {
        Press(edit, QPoint(5, 5));
        Release(edit, QPoint(5, 5));
        EXPECT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, text);
        leaveTo->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    int argc_ = 1;
    char arg0_[8] = "ui";
    char* argv_[2] = {arg0_, nullptr};
    std::unique_ptr<QApplication> app_;
    testsupport::LogFolder log_{"ui"};
    hostkit::PlugInLoader loader_;
    std::vector<ComPtr<IHvxPlugInRenderer>> instances_;
};

// A test card: a bright ramp in a box over transparent black.
inline ComPtr<hostkit::VideoFrame> TestCard(int width, int height) {
    auto source = hostkit::VideoFrame::Create(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = source->YuyvRow(y);
        std::uint16_t* alpha = source->AlphaRow(y);
        for (int x = 0; x < width; ++x) {
            const bool inside =
                x >= width / 4 && x < 3 * width / 4 && y >= height / 3 && y < 2 * height / 3;
            row[2 * x] = inside ? static_cast<std::uint8_t>(60 + x) : 16;
            row[2 * x + 1] = 128;
            alpha[x] = inside ? 4096 : 0;
        }
    }
    return source;
}

// The planes of a frame: YUYV bytes followed by the alpha plane's bytes.
inline std::vector<std::uint8_t> Planes(hostkit::VideoFrame* frame, int width, int height) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = frame->YuyvRow(y);
        out.insert(out.end(), row, row + 2 * width);
    }
    for (int y = 0; y < height; ++y) {
        const auto* alpha = reinterpret_cast<const std::uint8_t*>(frame->AlphaRow(y));
        out.insert(out.end(), alpha, alpha + 2 * width);
    }
    return out;
}

// Renders one frame of an instance on a fresh render job.
inline std::vector<std::uint8_t> RenderFrame(IUnknown* instance, int frame, int width = 160,
                                             int height = 90) {
    auto info = hostkit::RenderInfo::Create(width, height);
    hostkit::RenderJob job(instance, info);
    EXPECT_EQ(job.Begin(), S_OK);
    auto source = TestCard(width, height);
    auto destination = hostkit::VideoFrame::Create(width, height);
    EXPECT_EQ(job.Render(source.Get(), destination.Get(), frame, {frame, 0}), S_OK);
    EXPECT_EQ(job.End(), S_OK);
    return Planes(destination.Get(), width, height);
}
} // namespace uitest
