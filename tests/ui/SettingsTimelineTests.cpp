// The timeline inside the settings window through the real module: selecting marks, dragging
// keys, the context menu, an animation built from nothing, and screenshots for review.
#include "tests/ui/SettingsEditSupport.h"

#include "model/Effects.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include <algorithm>

using namespace uitest;

namespace {
template <class P> std::vector<std::int32_t> Frames(P& param) {
    std::vector<std::int32_t> frames;
    for (const auto& k : param.keys)
        frames.push_back(k.frame);
    std::sort(frames.begin(), frames.end());
    return frames;
}

CEffectMove& MoveOf(CVideoFilterParameter& r, std::size_t layer, std::size_t effect) {
    return static_cast<CEffectMove&>(*r.layers[layer].effects[effect]);
}

// Runs fn on the popup menu that opens next (the context menu runs its own loop).
void OnNextPopup(std::function<void(QMenu*)> fn) {
    QTimer::singleShot(50, [fn] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        fn(menu);
        if (menu && menu->isVisible())
            menu->close();
    });
}

bool WritePackage(const CVideoFilterParameter& record, const QString& path) {
    std::vector<std::uint8_t> bytes(record.GetPackedSize());
    if (!record.Pack(bytes.data(), bytes.size()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// Renders a package with vmfx into folder; the PNG files' bytes, frame by frame.
std::vector<QByteArray> RenderWithVmfx(const QString& package, const QString& folder) {
    QProcess vmfx;
    vmfx.start(QString::fromStdString(BinDir() + "/vmfx"),
               {"render", "--package", package, "-o", folder, "--first", "0", "--last", "20",
                "--size", "640x360", "--sheet-step", "0", "--force"});
    EXPECT_TRUE(vmfx.waitForFinished(60000));
    EXPECT_EQ(vmfx.exitCode(), 0) << vmfx.readAllStandardError().toStdString();
    std::vector<QByteArray> frames;
    for (const QString& name : QDir(folder).entryList({"frame_*.png"}, QDir::Files, QDir::Name)) {
        QFile f(folder + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        frames.push_back(f.readAll());
    }
    return frames;
}
} // namespace

// Preset 5 rows: layer 0, Move 1, X 2, Y 3, Blur 4, X 5, Y 6, After Image 7, its rows 8..,
// 3D Rotate after them. Move X keys: 0 Bezier, 6 Bezier, 9 Linear.
TEST_F(SettingsEditTest, TimelineDragToTheLeftStopsEachKeyAtZero) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    ZoomIn(window);
    QWidget* timeline = TimelineOf(window);
    ASSERT_NE(timeline, nullptr);
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(FrameX(6), RowY(2)));
    QTest::mouseClick(timeline, Qt::LeftButton, Qt::ControlModifier, QPoint(FrameX(9), RowY(2)));
    const auto changes = Host().Notify().ChangeCalls().size();
    QTest::mousePress(timeline, Qt::LeftButton, {}, QPoint(FrameX(9), RowY(2)));
    QTest::mouseMove(timeline, QPoint(FrameX(9) + 1, RowY(2)));
    QTest::mouseMove(timeline, QPoint(FrameX(2) + 2, RowY(2)));
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, QPoint(FrameX(2) + 2, RowY(2)));
    EXPECT_GT(Host().Notify().ChangeCalls().size(), changes);
    CVideoFilterParameter record = Working(renderer.Get());
    // 6 would have gone to -1: it stops at 0 on its own while 9 lands on 2.
    EXPECT_EQ(Frames(MoveOf(record, 0, 0).x), (std::vector<std::int32_t>{0, 0, 2}));
    // Undo brings the keys back.
    Click(Client(window), kIdUndo);
    record = Working(renderer.Get());
    EXPECT_EQ(Frames(MoveOf(record, 0, 0).x), (std::vector<std::int32_t>{0, 6, 9}));
}

TEST_F(SettingsEditTest, LayerRowMarkSelectsEveryKeyDrawnThereAndDeleteRemovesThem) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    ZoomIn(window);
    QWidget* timeline = TimelineOf(window);
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(FrameX(9), RowY(0)));
    // The selected fill shows on the parameter rows of Move X and Blur X.
    const QImage picture = timeline->grab().toImage();
    EXPECT_EQ(picture.pixelColor(FrameX(9), RowY(2)), QColor(255, 242, 0));
    EXPECT_EQ(picture.pixelColor(FrameX(9), RowY(5)), QColor(255, 242, 0));
    EXPECT_EQ(picture.pixelColor(FrameX(6), RowY(2)), QColor(255, 255, 215));
    QTest::keyClick(timeline, Qt::Key_Delete);
    CVideoFilterParameter record = Working(renderer.Get());
    EXPECT_EQ(Frames(MoveOf(record, 0, 0).x), (std::vector<std::int32_t>{0, 6}));
    // Parameters by their English labels.
    auto keysOf = [&](std::size_t effect, const char* label) {
        SParamMembers rows;
        record.layers[0].effects[effect]->GetRows(rows);
        for (const SParamMember& m : rows.All())
            if (std::string(m.definition->labelEnglish) == label)
                return m.intParam ? Frames(*m.intParam) : Frames(*m.floatParam);
        ADD_FAILURE() << label;
        return std::vector<std::int32_t>{};
    };
    EXPECT_EQ(keysOf(1, "X(px)"), std::vector<std::int32_t>{6});
    const auto z = keysOf(3, "Z(deg)");
    EXPECT_EQ(std::count(z.begin(), z.end(), 9), 0);
    EXPECT_EQ(z.size(), 7u);
}

TEST_F(SettingsEditTest, ContextMenuForAMixedSelectionChecksNeither) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    ZoomIn(window);
    QWidget* timeline = TimelineOf(window);
    // An empty selection opens no menu.
    bool opened = false;
    OnNextPopup([&](QMenu* menu) { opened = menu != nullptr; });
    QTest::mouseClick(timeline, Qt::RightButton, {}, QPoint(FrameX(3), RowY(2)));
    QTest::qWait(120);
    EXPECT_FALSE(opened);

    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(FrameX(6), RowY(2)));
    QTest::mouseClick(timeline, Qt::LeftButton, Qt::ControlModifier, QPoint(FrameX(9), RowY(2)));
    QStringList texts;
    bool linear = true, bezier = true;
    OnNextPopup([&](QMenu* menu) {
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            texts << a->text();
            if (a->text() == "Linear")
                linear = a->isChecked();
            if (a->text() == "Bezier") {
                bezier = a->isChecked();
                // Chosen through the menu, as a user does.
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        }
    });
    QTest::mouseClick(timeline, Qt::RightButton, {}, QPoint(FrameX(9), RowY(2)));
    QTest::qWait(120);
    EXPECT_EQ(texts, (QStringList{"Delete", "", "Linear", "Bezier"}));
    EXPECT_FALSE(linear);
    EXPECT_FALSE(bezier);
    CVideoFilterParameter record = Working(renderer.Get());
    for (const auto& key : MoveOf(record, 0, 0).x.keys)
        EXPECT_EQ(key.interpolation, kInterpolationBezier) << key.frame;
}

TEST_F(SettingsEditTest, AnAnimationBuiltFromNothingRendersLikeItsPackage) {
    CVideoFilterParameter start;
    start.SetDefaultRecord();
    auto renderer = NewInstance(start);
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    ZoomIn(window);

    // New layer with Move and Opacity.
    Click(client, kIdNewLayer);
    auto layers = PanelsNamed(window, "CLayerDialog");
    ASSERT_EQ(layers.size(), 2u);
    Select(*std::max_element(layers.begin(), layers.end(),
                             [](QWidget* a, QWidget* b) { return a->y() < b->y(); }));
    ASSERT_TRUE(Trigger(MenuOf(window, 0), QStringLiteral("Move")));
    ASSERT_TRUE(Trigger(MenuOf(window, 0), QStringLiteral("Opacity")));

    // Keys at 0 and 20 by the panels: a value and "◆", then at 20 a value adds the key.
    auto setAt = [&](int effect, const char* label, const char* value, bool keyButton) {
        QWidget* panel = ParameterPanel(window, effect, QString::fromUtf8(label));
        ASSERT_NE(panel, nullptr) << label;
        // The whole number at once (as pasted): a keyed row takes every change as its key.
        QLineEdit* edit = EditOf(panel);
        Press(edit, QPoint(5, 5));
        Release(edit, QPoint(5, 5));
        edit->setText(QString::fromUtf8(value));
        client->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        if (keyButton)
            QTest::mouseClick(Ctl(panel, kIdSetKey), Qt::LeftButton);
        QApplication::processEvents();
    };
    setAt(0, "X(px)", "100", true);
    setAt(1, "Opacity(%)", "0", true);
    Host().Preview().SeekTo(2, 20, 1);
    QApplication::processEvents();
    setAt(0, "X(px)", "300", false);
    setAt(1, "Opacity(%)", "100", false);

    // Rows: layer 0, layer 1, Move 2, X 3, Y 4, Opacity 5, Opacity(%) 6. X's key 20 to 10.
    QWidget* timeline = TimelineOf(window);
    QTest::mousePress(timeline, Qt::LeftButton, {}, QPoint(FrameX(20), RowY(3)));
    QTest::mouseMove(timeline, QPoint(FrameX(20) + 1, RowY(3)));
    QTest::mouseMove(timeline, QPoint(FrameX(10) + 2, RowY(3)));
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, QPoint(FrameX(10) + 2, RowY(3)));
    Click(client, kIdUndo);
    {
        CVideoFilterParameter undone = Working(renderer.Get());
        EXPECT_EQ(Frames(MoveOf(undone, 1, 0).x), (std::vector<std::int32_t>{0, 20}));
    }
    Click(client, kIdRedo);
    QTest::mouseClick(Ctl(client, kIdOk), Qt::LeftButton);
    ASSERT_EQ(Host().Notify().CloseCalls().back().ok, 1);
    // The editor asks for the parameters after the window's last notification.
    CVideoFilterParameter built = Working(renderer.Get());

    // What the test expects: the default layer, then Move X 0:100 10:300, Opacity 0:0 20:100.
    CVideoFilterParameter expected;
    expected.SetDefaultRecord();
    auto layer = std::make_unique<SLayer>();
    auto move = std::make_unique<CEffectMove>();
    move->SetUnsetToDefaults();
    move->x.SetKeyAt(0, 100.0f, false);
    move->x.SetKeyAt(10, 300.0f, false);
    auto opacity = std::make_unique<CEffectOpacity>();
    opacity->SetUnsetToDefaults();
    opacity->opacity.SetKeyAt(0, 0.0f, false);
    opacity->opacity.SetKeyAt(20, 100.0f, false);
    layer->effects.push_back(std::move(move));
    layer->effects.push_back(std::move(opacity));
    expected.layers.layers.push_back(std::move(layer));
    ASSERT_EQ(built.layers.Size(), 2u);
    EXPECT_EQ(Frames(MoveOf(built, 1, 0).x), (std::vector<std::int32_t>{0, 10}));

    const QString dir = QString::fromUtf8(VMFX_SCREENSHOT_DIR) + "/../animation_e2e";
    QDir().mkpath(dir);
    ASSERT_TRUE(WritePackage(built, dir + "/built.pck"));
    ASSERT_TRUE(WritePackage(expected, dir + "/expected.pck"));
    const auto builtFrames = RenderWithVmfx(dir + "/built.pck", dir + "/built");
    const auto expectedFrames = RenderWithVmfx(dir + "/expected.pck", dir + "/expected");
    ASSERT_EQ(builtFrames.size(), 21u);
    EXPECT_TRUE(builtFrames == expectedFrames);
    // The animation moves: frame 0 and frame 10 differ.
    EXPECT_NE(builtFrames[0], builtFrames[10]);
}

// Screenshots for review: the full window with preset 47, keys, a selection and the marker.
class SettingsScreenshot : public SettingsEditTest {
protected:
    void Shoot(bool japanese) {
        setenv("LC_ALL", japanese ? "ja_JP.UTF-8" : "en_US.UTF-8", 1);
        auto renderer = NewInstance(PresetRecord(47));
        QWidget* window = OpenWindow(renderer.Get());
        ASSERT_NE(window, nullptr);
        window->resize(1280, 640);
        QApplication::processEvents();
        ZoomIn(window);
        Host().Preview().SeekTo(2, 8, 1);
        QApplication::processEvents();
        // Rows: layer 0, Resize 1, X 2, Y 3: select the marks of frame 11 on the effect row.
        QWidget* timeline = TimelineOf(window);
        QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(FrameX(11), RowY(1)));
        QApplication::processEvents();
        const QImage picture = timeline->grab().toImage();
        EXPECT_EQ(picture.pixelColor(FrameX(11), RowY(2)), QColor(255, 242, 0));
        EXPECT_EQ(picture.pixelColor(FrameX(6), RowY(2)), QColor(255, 255, 215));
        QDir().mkpath(QString::fromUtf8(VMFX_SCREENSHOT_DIR));
        const QString name = QString::fromUtf8(VMFX_SCREENSHOT_DIR) +
                             (japanese ? "/settings_timeline_ja.png" : "/settings_timeline_en.png");
        EXPECT_TRUE(window->grab().save(name));
    }
};

TEST_F(SettingsScreenshot, English) {
    Shoot(false);
}
TEST_F(SettingsScreenshot, Japanese) {
    Shoot(true);
}
