// The settings window through the real module: hosting calls and their result codes, the
// dialog message hook, the main window's layout, length field, Safe Color, OK and Cancel, and
// edits in the row panels that reach the rendered frame.
#include "tests/ui/SettingsWindowSupport.h"

#include "abi/HvxIdentifiers.h"
#include "model/EffectCatalogue.h"
#include "ui/TimeLineDialog.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>

#include <atomic>
#include <climits>
#include <thread>

using namespace uitest;

namespace {
QObject* HookObject() {
    return qApp ? qApp->findChild<QObject*>(QStringLiteral("VmfxDialogHook")) : nullptr;
}
} // namespace

// Runs before any QApplication exists, as the assertion checks, so the plug-in is loaded through
// the loader directly rather than through the fixture. With no application, OpenDialog fails with
// E_FAIL and makes no window. The dialog then still reports hidden, and ApplyParameters answers
// E_INVALIDARG because there is no window record to apply.
TEST(SettingsHosting, OpenDialogWithoutApplicationFailsCleanly) {
    testsupport::LogFolder log("ui");
    ASSERT_EQ(qApp, nullptr);
    hostkit::PlugInLoader loader;
    ASSERT_TRUE(loader.Load(BinDir() + "/VantorelMotionFX.hvp")) << loader.Error();
    {
        auto made = loader.CreateInstance();
        ASSERT_EQ(made.result, S_OK);
        EXPECT_EQ(made.renderer->OpenDialog(0, 0, 0), E_FAIL);
        EXPECT_EQ(made.renderer->IsDialogHidden(), 1);
        EXPECT_EQ(made.renderer->ApplyParameters(), E_INVALIDARG);
    }
    loader.Unload();
}

// Walks the result codes through a window's whole life. Before OpenDialog, showing fails and
// closing or applying is an invalid argument. A second OpenDialog answers S_FALSE and reuses the
// first window instead of making another.
TEST_F(SettingsWindowTest, DialogCallsAnswerTheirResultCodes) {
    auto renderer = NewInstance(PresetRecord(5));
    EXPECT_EQ(renderer->IsDialogHidden(), 1);
    EXPECT_EQ(renderer->ShowDialogWindow(1), E_FAIL);
    EXPECT_EQ(renderer->CloseDialog(0), E_INVALIDARG);
    EXPECT_EQ(renderer->ApplyParameters(), E_INVALIDARG);

    EXPECT_EQ(renderer->OpenDialog(0, 0, 0), S_OK);
    QWidget* first = LastWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(renderer->OpenDialog(0, 0, 0), S_FALSE);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(LastWindow(), first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Vantorel Motion FX"));
    EXPECT_EQ(renderer->IsDialogHidden(), 1) << "created hidden";
    EXPECT_EQ(renderer->ShowDialogWindow(1), S_OK);
    EXPECT_EQ(renderer->IsDialogHidden(), 0);
    EXPECT_EQ(renderer->ShowDialogWindow(0), S_OK);
    EXPECT_EQ(renderer->IsDialogHidden(), 1);
    // ApplyParameters succeeds once a window exists, even while that window is hidden.
    EXPECT_EQ(renderer->ApplyParameters(), S_OK);

    // The window made the editor's four objects for this instance and follows the position.
    std::vector<GUID> made;
    // Only calls made with a non-null owner are counted as the instance's own. Each of them must
    // carry host context 77. The four IIDs only have to appear among them, so extra calls would
    // not fail the test.
    for (const auto& call : Host().ObjectCalls())
        if (call.owner != nullptr) {
            EXPECT_EQ(call.hostContext, 77u);
            made.push_back(call.iid);
        }
    for (const GUID& iid : {hvx::IID_IHvxParamNotify, hvx::IID_IHvxClipInfo,
                            hvx::IID_IHvxPreviewControl, hvx::IID_IHvxProjectInfo})
        EXPECT_NE(std::find(made.begin(), made.end(), iid), made.end());
    // Exactly one notification registration is expected for the open window, with that mask and
    // the same host context.
    const auto registrations = Host().Notify().Registrations();
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].mask, 0x8a00u);
    EXPECT_EQ(registrations[0].hostContext, 77u);

    // Closing destroys the window and unregisters once. Afterwards every call answers as it did
    // before the first OpenDialog: hidden, E_INVALIDARG on close and E_FAIL on show.
    EXPECT_EQ(renderer->CloseDialog(0), S_OK);
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(Host().Notify().UnregisterCalls(), 1);
    EXPECT_TRUE(Host().Notify().Registrations().empty());
    EXPECT_EQ(renderer->IsDialogHidden(), 1);
    EXPECT_EQ(renderer->CloseDialog(0), E_INVALIDARG);
    EXPECT_EQ(renderer->ShowDialogWindow(1), E_FAIL);
}

// The hook is created with the first open window and removed only when the last one closes,
// whichever instance owns it. Reopening a window makes a new hook.
TEST_F(SettingsWindowTest, HookLivesWhileAnyWindowIsOpen) {
    auto a = NewInstance(PresetRecord(5));
    auto b = NewInstance(PresetRecord(1));
    EXPECT_EQ(HookObject(), nullptr);
    ASSERT_EQ(a->OpenDialog(0, 0, 0), S_OK);
    EXPECT_NE(HookObject(), nullptr);
    ASSERT_EQ(b->OpenDialog(0, 0, 0), S_OK);
    EXPECT_EQ(a->CloseDialog(0), S_OK);
    EXPECT_NE(HookObject(), nullptr) << "one window still open";
    EXPECT_EQ(b->CloseDialog(0), S_OK);
    EXPECT_EQ(HookObject(), nullptr);
    ASSERT_EQ(a->OpenDialog(0, 0, 0), S_OK);
    EXPECT_NE(HookObject(), nullptr);

    // Destroying the instance deletes its open window, and with it the hook.
    instances_.clear();
    a.Reset();
    b.Reset();
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(HookObject(), nullptr);
}

// Keys go to different actions depending on where focus is. A focused row panel sends Space and
// Right to the preview. The client background handles M, which copies the preview position into
// the length field.
TEST_F(SettingsWindowTest, HookRoutesKeysToThePanelsAndTheWindow) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* layer = Panels(window).front();
    layer->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(layer->hasFocus());

    // Space on a panel plays the editor's preview; Right on a panel steps the position.
    QTest::keyClick(layer, Qt::Key_Space);
    // The first Space starts the preview and the second stops it. Right then moves the position by
    // exactly one frame from wherever it was.
    EXPECT_EQ(Host().Preview().StartCalls().size(), 1u);
    QTest::keyClick(layer, Qt::Key_Space);
    EXPECT_EQ(Host().Preview().StopCalls(), 1);
    const std::int32_t position = Host().Preview().Position();
    QTest::keyClick(layer, Qt::Key_Right);
    EXPECT_EQ(Host().Preview().Position(), position + 1);

    // M in the window (focus on its own background) sets the length to the position.
    QWidget* client = Client(window);
    client->setFocus(Qt::MouseFocusReason);
    // The position is moved to 40 first, so M must then write "40" into the length field.
    Host().Preview().SeekTo(2, 40, 1);
    QTest::keyClick(client, Qt::Key_M);
    EXPECT_EQ(Ctl<QLineEdit>(client, kIdLength)->text(), QStringLiteral("40"));
}

// An edit changes the window's record and notifies the editor at once. The instance's rendering
// changes only after ApplyParameters. It must then match, byte for byte, a fresh instance built
// from a record holding the same two values.
TEST_F(SettingsWindowTest, TypedAndDraggedValuesReachTheRenderedFrame) {
    const CVideoFilterParameter original = PresetRecord(5);
    auto renderer = NewInstance(original);
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    const int frame = 12;
    const auto before = RenderFrame(renderer.Get(), frame);

    // Typing: Move's Y (not keyed) becomes 12.0.
    QWidget* moveY = ParameterPanel(window, 0, QStringLiteral("Y(px)"));
    ASSERT_NE(moveY, nullptr);
    const auto changesBefore = Host().Notify().ChangeCalls().size();
    // Float rows are written back with one decimal, so typing "12" shows "12.0".
    TypeInto(EditOf(moveY), QStringLiteral("12"), Client(window));
    EXPECT_EQ(EditOf(moveY)->text(), QStringLiteral("12.0"));
    const auto changes = Host().Notify().ChangeCalls();
    ASSERT_GT(changes.size(), changesBefore);
    // Each edit sends a change notification, and the newest one carries the instance's host
    // context 77.
    EXPECT_EQ(changes.back().hostContext, 77u);

    // Dragging: Blur's Y starts at 0; 80 pixels above the edit gives 0 + 80 / 3 = 26.
    QWidget* blurY = ParameterPanel(window, 1, QStringLiteral("Y(px)"));
    ASSERT_NE(blurY, nullptr);
    QLineEdit* blurEdit = EditOf(blurY);
    ASSERT_EQ(blurEdit->text(), QStringLiteral("0"));
    // The press is at y 4 inside the edit. The drag to y -30 stays within the dead band and leaves
    // the value alone. Only the drag to -80 changes the integer, by the truncated 80 / 3 = 26.
    Press(blurEdit, QPoint(4, 4));
    DragTo(blurEdit, QPoint(4, -30)); // inside the dead band: no change
    EXPECT_EQ(blurEdit->text(), QStringLiteral("0"));
    DragTo(blurEdit, QPoint(4, -80));
    Release(blurEdit, QPoint(4, -80));
    EXPECT_EQ(blurEdit->text(), QStringLiteral("26"));
    // Moves focus off the edit before the frame is rendered and the parameters are applied.
    Client(window)->setFocus(Qt::MouseFocusReason);

    // Until the editor asks for the parameters, the instance renders as before.
    EXPECT_EQ(RenderFrame(renderer.Get(), frame), before);
    ASSERT_EQ(renderer->ApplyParameters(), S_OK);
    const auto after = RenderFrame(renderer.Get(), frame);
    EXPECT_NE(after, before);

    // Exactly what a package with those two values renders.
    CVideoFilterParameter expected = PresetRecord(5);
    SParamMembers move, blur;
    expected.layers[0].effects[0]->GetRows(move);
    expected.layers[0].effects[1]->GetRows(blur);
    move[1].floatParam->value = 12.f;
    blur[1].intParam->value = 26;
    auto reference = NewInstance(expected);
    EXPECT_EQ(after, RenderFrame(reference.Get(), frame));
    // The applied record must also equal the reference field for field, not just render the same.
    CVideoFilterParameter stored = StoredRecord(renderer.Get());
    EXPECT_TRUE(stored.IsSame(expected));
}

// Each case sets a start value, drags from y 4 to a target y and releases. The integer row CenterX
// gains y / 3, truncated: from 5, a drag to -80 gives 5 + 26 = 31. The float row ViewPoint moves
// 10.0 for 100 pixels and stops at its 0..100 limits.
TEST_F(SettingsWindowTest, DragArithmeticOfTheNumberEdits) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    // Rotate's CenterX is an integer, ViewPoint a float limited to 0..100.
    struct Case {
        const char* label;
        const char* start;
        // Negative y is above the edit and raises the value. Positive y is below it and lowers the
        // value.
        int y; // pointer y relative to the edit
        // "-" is a marker: that case checks the number instead of comparing text.
        const char* shown;
    };
    const Case cases[] = {
        {"CenterX", "5", -80, "31"},     // -80 / 3 truncates to -26
        {"CenterX", "5", 0, "5"},        // no drag inside the band
        {"CenterX", "100", 0 + 90, "-"}, // below: value falls (checked below)
        {"ViewPoint(%)", "50.0", -100, "60.0"},
        {"ViewPoint(%)", "50.0", -2000, "100.0"}, // clamped at the maximum
        {"ViewPoint(%)", "50.0", 2000, "0.0"},    // and at the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " y=" + std::to_string(c.y));
        QWidget* panel = ParameterPanel(window, 3, QString::fromUtf8(c.label));
        ASSERT_NE(panel, nullptr);
        QLineEdit* edit = EditOf(panel);
        Client(window)->setFocus(Qt::MouseFocusReason);
        // The start text is set directly on the edit, so each case begins from its own value and
        // not from the previous case's result.
        edit->setText(QString::fromUtf8(c.start));
        Press(edit, QPoint(4, 4));
        DragTo(edit, QPoint(4, c.y));
        Release(edit, QPoint(4, c.y));
        // For the downward drag from 100 to y 90 the value must be 100 - 90 / 3 = 70. The edit's
        // height is printed only to help diagnose a failure.
        if (std::string(c.shown) == "-") {
            const int height = edit->height();
            EXPECT_EQ(edit->text().toInt(), 100 - (90 / 3)) << "edit height " << height;
        } else {
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
        }
    }
}

// Move's Y clamps typed values to -10000..10000. Text that is not a number, and "nan", give 0.0.
// "1e400", which is too large for a double, still ends at the maximum. The last case leaves 10000,
// which is the value the applied record must hold.
TEST_F(SettingsWindowTest, FloatRowClampsTypedValues) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QLineEdit* edit = EditOf(ParameterPanel(window, 0, QStringLiteral("Y(px)")));
    const std::pair<const char*, const char*> cases[] = {
        {"20000", "10000.0"}, {"-1e30", "-10000.0"}, {"abc", "0.0"},
        {"2.25", "2.2"},      {"nan", "0.0"},        {"1e400", "10000.0"},
    };
    for (const auto& [typed, shown] : cases) {
        SCOPED_TRACE(typed);
        TypeInto(edit, QString::fromLatin1(typed), Client(window));
        EXPECT_EQ(edit->text(), QString::fromLatin1(shown));
    }
    ASSERT_EQ(renderer->ApplyParameters(), S_OK);
    SParamMembers rows;
    CVideoFilterParameter stored = StoredRecord(renderer.Get());
    stored.layers[0].effects[0]->GetRows(rows);
    EXPECT_EQ(rows[1].floatParam->value, 10000.f);
}

// The length field starts at the record's latest key, 19. Each typed value is clamped to
// 1..5184000 and written back into the field. After applying, it becomes the record's last key
// frame, so 6000000 is stored as 5184000.
TEST_F(SettingsWindowTest, LengthFieldClampsRescalesAndWritesBack) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    auto* length = Ctl<QLineEdit>(client, kIdLength);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->text(), QStringLiteral("19")) << "latest key of preset 5";
    EXPECT_TRUE(length->isEnabled());

    struct Case {
        const char* typed;
        std::int32_t length;
    };
    const Case cases[] = {{"120", 120}, {"0", 1}, {"-5", 1}, {"6000000", 5184000}, {"60", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto changes = Host().Notify().ChangeCalls().size();
        TypeInto(length, QString::fromLatin1(c.typed), client);
        // Every commit of the field notifies the editor of a change, including commits that are
        // clamped.
        EXPECT_GT(Host().Notify().ChangeCalls().size(), changes);
        EXPECT_EQ(length->text(), QString::number(c.length)) << "written back";
        ASSERT_EQ(renderer->ApplyParameters(), S_OK);
        EXPECT_EQ(StoredRecord(renderer.Get()).layers.LastKeyFrame(), c.length);
    }

    // The spin adds its step to the field's number.
    auto* spin = Ctl(client, kIdLengthSpin);
    ASSERT_NE(spin, nullptr);
    QTest::mouseClick(spin->findChild<QWidget*>(QStringLiteral("up")), Qt::LeftButton);
    EXPECT_EQ(length->text(), QStringLiteral("61"));
    ASSERT_EQ(renderer->ApplyParameters(), S_OK);
    EXPECT_EQ(StoredRecord(renderer.Get()).layers.LastKeyFrame(), 61);
}

// A default record has no keys, so the length field shows 0 and is disabled.
TEST_F(SettingsWindowTest, LengthFieldIsGreyAndZeroWithoutKeys) {
    CVideoFilterParameter record;
    record.SetDefaultRecord();
    auto renderer = NewInstance(record);
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    auto* length = Ctl<QLineEdit>(Client(window), kIdLength);
    EXPECT_EQ(length->text(), QStringLiteral("0"));
    EXPECT_FALSE(length->isEnabled());
}

// The splitter's x is the column's right edge plus one, starting at 350. A drag outside the
// allowed range is ignored rather than clamped, so the splitter stays where the previous case left
// it. For example, 250 and 450 both leave 380, while 300 and 400 are accepted. The column's width
// always follows as splitter - L - 1.
TEST_F(SettingsWindowTest, SplitterStaysWithinItsBounds) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    QWidget* column = Column(window);
    const int L = column->x();
    const int y = column->y() + 40;
    auto splitter = [&] { return column->x() + column->width() + 1; };
    ASSERT_EQ(splitter(), 350);
    struct Case {
        int to;
        int expected;
    };
    const Case cases[] = {{380, 380}, {250, 380}, {450, 380}, {300, 300}, {400, 400}, {299, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const int from = splitter();
        // The grab point is 3 pixels right of the current splitter, so each drag starts on it
        // wherever the last case left it.
        Press(client, QPoint(from + 3, y));
        DragTo(client, QPoint(c.to, y));
        Release(client, QPoint(c.to, y));
        EXPECT_EQ(splitter(), c.expected);
        EXPECT_EQ(column->width(), c.expected - L - 1);
    }
}

TEST_F(SettingsWindowTest, EditAreaFollowsTheLayoutTableAtTwoSizes) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);

    // Template controls stand where their dialog-unit rectangles convert to.
    const QFontMetrics fm(window->font());
    // Average character width as dialog-unit conversion defines it: the advance of the 52 letters
    // divided by 26, plus one, halved, which rounds half the two-letter average.
    const int avg = (fm.horizontalAdvance(
                         QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                         26 +
                     1) /
                    2;
    const int ch = fm.height();
    // Converts dialog units to pixels with rounding: x and width in quarters of avg, y and height
    // in eighths of the font height. For example, with avg 7 and ch 16, du(7, 80, 70, 15) gives
    // (12, 160, 123, 30).
    auto du = [&](int x, int y, int cx, int cy) {
        return QRect((x * avg + 2) / 4, (y * ch + 4) / 8, (cx * avg + 2) / 4, (cy * ch + 4) / 8);
    };
    EXPECT_EQ(Ctl(client, kIdNewLayer)->geometry(), du(7, 80, 70, 15));
    EXPECT_EQ(Ctl(client, kIdSafeColor)->geometry(), du(270, 82, 70, 10));
    EXPECT_EQ(Ctl(client, kIdLength)->geometry(), du(178, 81, 40, 12));
    const QRect cancelTemplate = du(632, 268, 50, 14);
    const QRect okTemplate = du(576, 268, 50, 14);
    const QRect resetTemplate = du(7, 268, 50, 14);
    const QSize templateClient(du(0, 0, 689, 287).size());

    // At each size, dw and dh are how much the client has grown beyond the template's client size.
    // L is New Layer's left edge. T is 43 pixels below New Layer's bottom. R is Cancel's right
    // edge moved by dw. B is 17 pixels above Cancel's moved top. S is the splitter at 350.
    for (const QSize size : {QSize(1200, 600), QSize(1500, 820)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        QApplication::processEvents();
        const int dw = client->width() - templateClient.width();
        const int dh = client->height() - templateClient.height();
        const QRect newLayer = Ctl(client, kIdNewLayer)->geometry();
        const int L = newLayer.left();
        const int T = newLayer.top() + newLayer.height() + 43;
        const int R = cancelTemplate.left() + cancelTemplate.width() + dw;
        const int B = cancelTemplate.top() + dh - 17;
        const int S = 350;
        const int w = S - L - 1;
        // h leaves 21 pixels under the column for the 20-pixel position label placed at T + h.
        const int h = B - T - 21;
        EXPECT_EQ(Ctl(client, kIdPanelColumn)->geometry(), QRect(L, T, w, h));
        // The ruler and header strips share the 35 pixels above T, on either side of the splitter.
        // The timeline starts one pixel left of S, under the ruler.
        EXPECT_EQ(Ctl(client, kIdRulerStrip)->geometry(), QRect(S - 1, T - 35, R - S, 35));
        QWidget* timeline = client->findChild<QWidget*>(QStringLiteral("CTimeLineDialog"));
        ASSERT_NE(timeline, nullptr);
        EXPECT_EQ(timeline->geometry(), QRect(S - 1, T, R - S, B - T - 1));
        EXPECT_EQ(Ctl(client, kIdHeaderStrip)->geometry(), QRect(L, T - 35, w, 35));
        EXPECT_EQ(Ctl(client, kIdZoomBar)->geometry(), QRect(L + 2, T - 33, 100, 15));
        const int transport[] = {kIdPlay, kIdStop, kIdLoop, kIdUndo, kIdRedo};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Ctl(client, transport[i])->geometry(),
                      QRect(L + 105 + 33 * i, T - 31, 30, 25));
        EXPECT_EQ(Ctl(client, kIdPositionLabel)->geometry(), QRect(L, T + h, w, 20));
        EXPECT_EQ(Ctl(client, kIdCancel)->geometry(), cancelTemplate.translated(dw, dh));
        EXPECT_EQ(Ctl(client, kIdOk)->geometry(), okTemplate.translated(dw, dh));
        // Cancel and OK follow the bottom-right corner, while Reset keeps its x and moves only
        // down.
        EXPECT_EQ(Ctl(client, kIdReset)->geometry(), resetTemplate.translated(0, dh));
        // Rows: a layer panel at the top, 25 pixels each, nested by 20.
        const auto panels = Panels(window);
        // Row panels are 25 pixels tall. Each nesting level is indented by 20 and narrowed by the
        // same amount.
        EXPECT_EQ(panels[0]->geometry(), QRect(0, 0, S - L - 1, 25));
        EXPECT_EQ(panels[1]->geometry(), QRect(20, 25, S - L - 21, 25));
        EXPECT_EQ(panels[2]->geometry(), QRect(40, 50, S - L - 41, 25));
    }
    // Resizing below the minimum is refused, so the window stays at least 1050 by 400.
    window->resize(600, 200);
    EXPECT_GE(window->width(), 1050);
    EXPECT_GE(window->height(), 400);
}

// Cancel asks for confirmation only after a change has been applied. Without one it hides the
// window silently and reports the close with ok 0. With one, No keeps the window open. Yes hides
// it and restores the record the window opened with.
TEST_F(SettingsWindowTest, CancelAsksOnceAndRestoresTheRecord) {
    MessageBoxRecorder boxes;
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);

    // Nothing committed: Cancel closes without asking.
    QTest::mouseClick(Ctl(client, kIdCancel), Qt::LeftButton);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(renderer->IsDialogHidden(), 1);
    ASSERT_EQ(Host().Notify().CloseCalls().size(), 1u);
    EXPECT_EQ(Host().Notify().CloseCalls()[0].ok, 0);

    // Cancel only hides the window, so the same window and client pointer are shown again here.
    ASSERT_EQ(renderer->ShowDialogWindow(1), S_OK);
    QTest::mouseClick(Ctl(client, kIdSafeColor), Qt::LeftButton);
    ASSERT_EQ(renderer->ApplyParameters(), S_OK);
    EXPECT_EQ(StoredRecord(renderer.Get()).safeColor, 1u);

    // The recorder answers each message box from this list, so this Cancel receives No.
    boxes.answers = {platform::kIdNo};
    QTest::mouseClick(Ctl(client, kIdCancel), Qt::LeftButton);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Are you sure you want to abort the changes?");
    EXPECT_EQ(renderer->IsDialogHidden(), 0) << "No keeps the window";

    boxes.answers = {platform::kIdYes};
    QTest::mouseClick(Ctl(client, kIdCancel), Qt::LeftButton);
    EXPECT_EQ(boxes.texts.size(), 2u) << "asked once per Cancel";
    EXPECT_EQ(renderer->IsDialogHidden(), 1);
    ASSERT_EQ(renderer->ApplyParameters(), S_OK);
    EXPECT_TRUE(StoredRecord(renderer.Get()).IsSame(PresetRecord(5)));
    EXPECT_EQ(Host().Notify().CloseCalls().back().ok, 0);

    // The restored record has its panels again.
    ASSERT_EQ(renderer->ShowDialogWindow(1), S_OK);
    QApplication::processEvents();
    // The panels for preset 5 are rebuilt for the restored record, and its Safe Color is off
    // again.
    EXPECT_EQ(Panels(window).size(), 1u + 4u + 2u + 2u + 1u + 6u);
    EXPECT_FALSE(Ctl<QCheckBox>(client, kIdSafeColor)->isChecked());
}

// OK stores the window's geometry for later windows, and the next instance's window opens with it
// and already shown. A window closed with Cancel does not replace the stored geometry, so the
// third window still gets the one OK kept.
TEST_F(SettingsWindowTest, OkRemembersTheRectangleAndCancelDoesNot) {
    auto first = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(first.Get());
    ASSERT_NE(window, nullptr);
    const QRect kept(40, 30, 1111, 555);
    window->setGeometry(kept);
    QTest::mouseClick(Ctl(Client(window), kIdOk), Qt::LeftButton);
    EXPECT_EQ(first->IsDialogHidden(), 1);
    ASSERT_FALSE(Host().Notify().CloseCalls().empty());
    EXPECT_EQ(Host().Notify().CloseCalls().back().ok, 1);
    EXPECT_EQ(first->CloseDialog(0), S_OK);

    auto second = NewInstance(PresetRecord(1));
    ASSERT_EQ(second->OpenDialog(0, 0, 0), S_OK);
    QWidget* next = LastWindow();
    EXPECT_EQ(next->geometry(), kept);
    EXPECT_EQ(second->IsDialogHidden(), 0) << "a remembered window opens shown";
    next->setGeometry(QRect(10, 10, 1300, 700));
    QTest::mouseClick(Ctl(Client(next), kIdCancel), Qt::LeftButton);
    EXPECT_EQ(second->CloseDialog(0), S_OK);

    auto third = NewInstance(PresetRecord(1));
    ASSERT_EQ(third->OpenDialog(0, 0, 0), S_OK);
    EXPECT_EQ(LastWindow()->geometry(), kept);
}

// The layer panel's ">" and "<" jump to the next or previous frame holding a key in any row under
// that layer: from 0 to 6, then to 8, then back to 6. "◆" on an effect panel toggles keys for the
// current frame across all of that effect's rows.
TEST_F(SettingsWindowTest, KeyButtonsOnLayerAndEffectPanels) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* layer = Panels(window).front();
    QWidget* rotate = EffectPanel(window, 3);
    ASSERT_NE(rotate, nullptr);

    // ">" on the layer panel: the next frame with a key anywhere below it (Move and Blur 6).
    Host().Preview().SeekTo(2, 0, 1);
    QTest::mouseClick(Ctl(layer, kIdNextKey), Qt::LeftButton);
    EXPECT_EQ(Host().Preview().Position(), 6);
    QTest::mouseClick(Ctl(layer, kIdNextKey), Qt::LeftButton);
    EXPECT_EQ(Host().Preview().Position(), 8);
    QTest::mouseClick(Ctl(layer, kIdPrevKey), Qt::LeftButton);
    EXPECT_EQ(Host().Preview().Position(), 6);

    // Typing into a keyed row sets its key at the current frame.
    Host().Preview().SeekTo(2, 6, 1);
    QLineEdit* moveX = EditOf(ParameterPanel(window, 0, QStringLiteral("X(px)")));
    EXPECT_EQ(moveX->text(), QStringLiteral("200.0"));
    // At frame 6 the keyed X row takes the typed value as its key there. The applied record then
    // gives 150 at frame 6 and holds three keys.
    TypeInto(moveX, QStringLiteral("150"), Client(window));
    ASSERT_EQ(renderer->ApplyParameters(), S_OK);
    {
        CVideoFilterParameter stored = StoredRecord(renderer.Get());
        SParamMembers rows;
        stored.layers[0].effects[0]->GetRows(rows);
        EXPECT_EQ(rows[0].floatParam->ValueAt(6), 150.f);
        EXPECT_EQ(rows[0].floatParam->keys.size(), 3u);
    }

    // "◆" on the 3D Rotate panel at frame 8, where Z has a key: removes it.
    Host().Preview().SeekTo(2, 8, 1);
    // Z, row 2, has a key at frame 8, so this click removes keys at 8 rather than adding them.
    // Afterwards no Z key is left at 8, and row 0 is not keyed.
    QTest::mouseClick(Ctl(rotate, kIdSetKey), Qt::LeftButton);
    ASSERT_EQ(renderer->ApplyParameters(), S_OK);
    {
        CVideoFilterParameter stored = StoredRecord(renderer.Get());
        SParamMembers rows;
        stored.layers[0].effects[3]->GetRows(rows);
        for (const auto& key : rows[2].floatParam->keys)
            EXPECT_NE(key.frame, 8);
        EXPECT_FALSE(rows[0].floatParam->keyed);
    }
    // At frame 5, where none has one: every number row gets a key with its shown value.
    Host().Preview().SeekTo(2, 5, 1);
    // At frame 5 no row has a key, so the click keys every row. Each row is keyed with the value
    // it shows, as CenterX's 960 confirms.
    QTest::mouseClick(Ctl(rotate, kIdSetKey), Qt::LeftButton);
    ASSERT_EQ(renderer->ApplyParameters(), S_OK);
    CVideoFilterParameter stored = StoredRecord(renderer.Get());
    SParamMembers rows;
    stored.layers[0].effects[3]->GetRows(rows);
    for (const SParamMember& m : rows.All()) {
        SCOPED_TRACE(m.definition->labelEnglish);
        const bool keyed = m.intParam ? m.intParam->keyed : m.floatParam->keyed;
        EXPECT_TRUE(keyed);
    }
    ASSERT_NE(rows[4].intParam, nullptr);
    EXPECT_EQ(rows[4].intParam->ValueAt(5), 960) << "CenterX keyed with the value shown";
}

// The zero timer fires while the context menu is up. It records whether a popup menu appeared,
// reads its first action and closes the menu so sendEvent can return. If no popup is active, seen
// stays false. With only one layer, Delete must be present but disabled.
TEST_F(SettingsWindowTest, LayerDeleteIsGreyWithASingleLayer) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* layer = Panels(window).front();
    bool seen = false;
    bool enabled = true;
    QString text;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            enabled = menu->actions().front()->isEnabled();
            text = menu->actions().front()->text();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            layer->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(layer, &event);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(text, QStringLiteral("Delete"));
}

namespace {
// The window with preset 5, only its first effect expanded, saved as a PNG for review.
void WriteScreenshot(QWidget* window, const char* name, bool allExpanded = false) {
    // With allExpanded, only the height grows, to 880, so that every row fits. Otherwise effects 1
    // to 3 are clicked on their expand buttons so that only the first effect stays open.
    if (allExpanded)
        window->resize(window->width(), 880);
    else
        for (int i = 1; i < 4; ++i)
            if (QWidget* effect = SettingsWindowTest::EffectPanelAt(window, i))
                QTest::mouseClick(Ctl(effect, kIdExpand), Qt::LeftButton);
    QApplication::processEvents();
    // The output folder comes from the VMFX_SCREENSHOT_DIR build macro and is created if it is
    // absent.
    const QString dir = QStringLiteral(VMFX_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(dir + "/" + name));
}
} // namespace

TEST_F(SettingsWindowTest, ScreenshotEnglish) {
    // LC_ALL is set before the instance and window are created, and the English texts checked
    // below depend on it.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    EXPECT_EQ(Ctl<QCheckBox>(client, kIdSafeColor)->text(), QStringLiteral("Safe Color"));
    EXPECT_EQ(Ctl<QPushButton>(client, kIdNewLayer)->text(), QStringLiteral("Add New Layer"));
    EXPECT_EQ(Ctl<QLabel>(client, 13061)->text(), QStringLiteral("Total Length"));
    EXPECT_EQ(Ctl<QLabel>(client, 13062)->text(), QStringLiteral("frame"));
    EXPECT_EQ(Ctl(client, kIdPlay)->toolTip(), QStringLiteral("Play"));
    EXPECT_EQ(Ctl(client, kIdLoop)->toolTip(), QStringLiteral("Loop"));
    EXPECT_EQ(Ctl(client, 13054)->toolTip(),
              QStringLiteral("Move the selected the Layer/Effect panel up."));
    EXPECT_FALSE(Ctl<QPushButton>(client, kIdPlay)->icon().isNull());
    EXPECT_FALSE(window->windowIcon().isNull());
    auto* menuBar = window->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    ASSERT_GE(menuBar->actions().size(), 2);
    EXPECT_EQ(menuBar->actions()[0]->text(), QStringLiteral("Effect"));
    EXPECT_EQ(menuBar->actions()[1]->text(), QStringLiteral("Preset"));
    WriteScreenshot(window, "settings_window_en.png");
}

TEST_F(SettingsWindowTest, ScreenshotJapanese) {
    // Set before anything is created, like the English test, so that the Japanese labels, tooltip
    // and menu title below are the ones checked.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Ctl<QCheckBox>(Client(window), kIdSafeColor)->text(),
              QString::fromUtf8("セーフカラー"));
    EXPECT_EQ(Ctl<QLabel>(Panels(window).front(), 13013)->text(), QString::fromUtf8("レイヤー"));
    EXPECT_EQ(Ctl(Client(window), kIdPlay)->toolTip(), QString::fromUtf8("再生"));
    EXPECT_EQ(window->findChild<QMenuBar*>()->actions()[0]->text(),
              QString::fromUtf8("エフェクト"));
    WriteScreenshot(window, "settings_window_ja.png");
}

// Every row of preset 5, for a look at all parameter labels.
TEST_F(SettingsWindowTest, ScreenshotJapaneseAllRows) {
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    WriteScreenshot(window, "settings_window_ja_all_rows.png", true);
}

// The editor applies the window's record on its user-interface thread while render threads
// render the same instance: every frame must be the render of one whole record.
TEST_F(SettingsWindowTest, ApplyingWhileRenderingNeverTearsTheRecord) {
    // Two reference frames come from separate instances: preset 5, and preset 5 with Move's Y at
    // 12. While two threads render one instance, the main thread alternates Move's Y and applies.
    // Every render must succeed and equal one of the two references, otherwise it counts as torn.
    constexpr int kWidth = 64, kHeight = 36, kFrame = 12;
    const CVideoFilterParameter a = PresetRecord(5);
    CVideoFilterParameter b = PresetRecord(5);
    {
        SParamMembers move;
        b.layers[0].effects[0]->GetRows(move);
        move[1].floatParam->value = 12.f;
    }
    const auto frameA = RenderFrame(NewInstance(a).Get(), kFrame, kWidth, kHeight);
    const auto frameB = RenderFrame(NewInstance(b).Get(), kFrame, kWidth, kHeight);
    ASSERT_NE(frameA, frameB);

    auto renderer = NewInstance(a);
    ASSERT_EQ(renderer->OpenDialog(0, 0, 0), S_OK);
    QLineEdit* moveY = EditOf(ParameterPanel(LastWindow(), 0, QStringLiteral("Y(px)")));
    ASSERT_NE(moveY, nullptr);

    // The render threads start once the first record is applied and go on until both sides
    // have done enough rounds, whatever the scheduling.
    std::atomic<int> running{2};
    std::atomic<int> torn{0};
    std::atomic<int> rendered{0};
    std::atomic<int> applied{0};
    auto renderLoop = [&] {
        auto info = hostkit::RenderInfo::Create(kWidth, kHeight);
        hostkit::RenderJob job(renderer.Get(), info);
        auto source = TestCard(kWidth, kHeight);
        auto destination = hostkit::VideoFrame::Create(kWidth, kHeight);
        // Each render thread waits for the first apply, so it never renders before the window's
        // record has been applied once.
        while (applied.load() == 0)
            std::this_thread::yield();
        if (job.Begin() == S_OK) {
            // Each thread renders at least 60 frames and keeps going until the main thread has
            // applied at least 40 times. A failed render counts as torn and still counts as an
            // iteration.
            for (int i = 0; i < 60 || applied.load() < 40; ++i) {
                if (job.Render(source.Get(), destination.Get(), kFrame, {kFrame, 0}) != S_OK) {
                    ++torn;
                    continue;
                }
                const auto planes = Planes(destination.Get(), kWidth, kHeight);
                if (planes != frameA && planes != frameB)
                    ++torn;
                ++rendered;
            }
            job.End();
        }
        --running;
    };
    std::thread first(renderLoop);
    std::thread second(renderLoop);
    int round = 0;
    while (running.load() > 0) {
        moveY->setText(round++ % 2 ? QStringLiteral("12.0") : QStringLiteral("0.0"));
        EXPECT_EQ(renderer->ApplyParameters(), S_OK);
        ++applied;
    }
    first.join();
    second.join();
    EXPECT_EQ(torn.load(), 0);
    // 120 is the two threads' minimum of 60 renders each, reached only if no render failed.
    EXPECT_GE(rendered.load(), 120);
    EXPECT_GE(applied.load(), 40);
}

// Opening the dialog asks the editor once for the clip range, with zero arguments, and once each
// for the video format and drop frame. After closing, the live host object count is back to what
// the instance alone held, so whatever the dialog obtained has been released.
TEST_F(SettingsWindowTest, AsksTheEditorForClipAndProjectAndReleasesWhatItGets) {
    const std::int32_t liveBefore = hostkit::LiveHostObjectCount();
    auto renderer = NewInstance(PresetRecord(5));
    const std::int32_t liveWithInstance = hostkit::LiveHostObjectCount();
    ASSERT_EQ(renderer->OpenDialog(0, 0, 0), S_OK);
    const auto ranges = Host().Clip().RangeCalls();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].zero, 0);
    EXPECT_EQ(ranges[0].zero2, 0);
    EXPECT_EQ(Host().Project().VideoFormatCalls(), 1);
    EXPECT_EQ(Host().Project().DropFrameCalls(), 1);
    EXPECT_EQ(renderer->CloseDialog(0), S_OK);
    EXPECT_EQ(hostkit::LiveHostObjectCount(), liveWithInstance) << "format objects released";
    (void)liveBefore;
}

// The clip's length in project frames bounds the position: Right stops at its last frame.
TEST_F(SettingsWindowTest, ClipLengthInProjectFramesBoundsThePosition) {
    // The clip's frame count, out - in + 1, is converted by the ratio of project rate to clip
    // rate. For example, frames 10..57 are 48 frames at 24 fps, which give 48 × 30 / 24 = 60 at 30
    // fps, and 100 frames at 30000/1001 give 200 at 60000/1001.
    struct Case {
        std::int32_t clipRate[2];
        std::int32_t in, out;
        std::int32_t projectRate[2];
        std::int32_t totalFrames;
    };
    const Case cases[] = {
        {{30, 1}, 0, 299, {30, 1}, 300}, {{60, 1}, 0, 299, {30, 1}, 150},
        {{24, 1}, 10, 57, {30, 1}, 60},  {{30000, 1001}, 0, 99, {60000, 1001}, 200},
        {{30, 0}, 0, 49, {30, 1}, 50}, // a rate that cannot divide counts as the same rate
    };
    // The preview's own frame count is set far above every case, so only the clip length can stop
    // the position.
    Host().Preview().SetFrameCount(100000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalFrames);
        Host().Clip().SetClipRange(c.clipRate[0], c.clipRate[1], c.in, c.out);
        Host().Project().SetFrameRate(c.projectRate[0], c.projectRate[1]);
        // Each case makes a fresh instance and window after setting the clip and project, since
        // these are asked for when the dialog opens.
        auto renderer = NewInstance(PresetRecord(5));
        QWidget* window = OpenWindow(renderer.Get());
        ASSERT_NE(window, nullptr);
        QWidget* layer = Panels(window).front();
        layer->setFocus(Qt::MouseFocusReason);
        // Starting two frames before the end, the first Right reaches the last frame and the
        // second leaves the position there.
        Host().Preview().SeekTo(2, c.totalFrames - 2, 1);
        QTest::keyClick(layer, Qt::Key_Right);
        EXPECT_EQ(Host().Preview().Position(), c.totalFrames - 1);
        QTest::keyClick(layer, Qt::Key_Right);
        EXPECT_EQ(Host().Preview().Position(), c.totalFrames - 1) << "no step past the clip";
        EXPECT_EQ(renderer->CloseDialog(0), S_OK);
    }
}

// The editor's dialog-closed handler closes the window from inside the OK click. The instance must
// survive this re-entry, unregister once, and delete the window only when deferred deletes run. It
// must then be able to open a new window.
TEST_F(SettingsWindowTest, EditorMayCloseTheWindowWhenToldItClosed) {
    auto renderer = NewInstance(PresetRecord(5));
    Host().Notify().SetDialogClosedHandler(
        [&](IUnknown*, std::int32_t) { EXPECT_EQ(renderer->CloseDialog(0), S_OK); });
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(Ctl(Client(window), kIdOk), Qt::LeftButton);
    EXPECT_EQ(renderer->IsDialogHidden(), 1);
    EXPECT_EQ(Host().Notify().UnregisterCalls(), 1);
    // The window is removed with a deferred delete, so posted deletions have to be flushed before
    // it can be counted as gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowCount(), 0);
    // The instance opens a new window afterwards.
    Host().Notify().SetDialogClosedHandler({});
    EXPECT_EQ(renderer->OpenDialog(0, 0, 0), S_OK);
}

TEST_F(SettingsWindowTest, SwitchRowsOnOffBoxesAndCollapsing) {
    CVideoFilterParameter record;
    record.SetDefaultRecord();
    // Trail becomes effect 0 of the default record's layer, the index the checks below use.
    record.layers[0].effects.push_back(CreateEffect(12)); // Trail: its switch defaults to on
    auto renderer = NewInstance(record);
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* specify = ParameterPanel(window, 0, QStringLiteral("Specify RGB"));
    ASSERT_NE(specify, nullptr);
    auto* box = Ctl<QCheckBox>(specify, 13047);
    ASSERT_NE(box, nullptr);
    // The switch is unset, so the box shows the switch's default, which is on.
    EXPECT_TRUE(box->isChecked()) << "unset switch shows its default";
    EXPECT_FALSE(Ctl(specify, kIdSetKey)->isVisible()) << "switch rows have no key buttons";

    const auto changes = Host().Notify().ChangeCalls().size();
    QTest::mouseClick(box, Qt::LeftButton);
    QWidget* effect = EffectPanel(window, 0);
    QTest::mouseClick(Ctl(effect, kIdEnabled), Qt::LeftButton);
    // The switch click and the effect's enable click each send one change notification.
    EXPECT_EQ(Host().Notify().ChangeCalls().size(), changes + 2);
    ASSERT_EQ(renderer->ApplyParameters(), S_OK);
    CVideoFilterParameter stored = StoredRecord(renderer.Get());
    SParamMembers rows;
    stored.layers[0].effects[0]->GetRows(rows);
    EXPECT_FALSE(stored.layers[0].effects[0]->enabled);
    bool found = false;
    for (const SParamMember& m : rows.All())
        if (std::string(m.definition->labelEnglish) == "Specify RGB") {
            found = true;
            // The switch, turned off in the window, is stored as integer 0, and the effect is
            // stored as disabled.
            EXPECT_EQ(m.intParam->value, 0);
        }
    EXPECT_TRUE(found);

    // Collapsing the effect hides its rows, in the panel column and on the timeline; expanding
    // shows them again, restacked.
    ASSERT_TRUE(specify->isVisible());
    auto* timeline = static_cast<ui::CTimeLineDialog*>(
        window->findChild<QWidget*>(QStringLiteral("CTimeLineDialog")));
    ASSERT_NE(timeline, nullptr);
    // Visible timeline rows and visible row panels are counted separately. The two counts must
    // agree both when the effect is expanded and when it is collapsed.
    auto visibleRows = [&] {
        return std::count_if(timeline->Rows().begin(), timeline->Rows().end(),
                             [](const STimelineRow& r) { return r.visible; });
    };
    auto visiblePanels = [&] {
        const auto panels = Panels(window);
        return std::count_if(panels.begin(), panels.end(),
                             [](QWidget* p) { return p->isVisible(); });
    };
    const auto rowsExpanded = visibleRows();
    EXPECT_EQ(rowsExpanded, visiblePanels());
    auto* expand = Ctl<QPushButton>(effect, kIdExpand);
    // The expand button shows full-width minus while expanded and full-width plus while collapsed.
    EXPECT_EQ(expand->text(), QString::fromUtf8("－"));
    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_EQ(expand->text(), QString::fromUtf8("＋"));
    EXPECT_FALSE(specify->isVisible());
    EXPECT_LT(visibleRows(), rowsExpanded);
    EXPECT_EQ(visibleRows(), visiblePanels());
    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_TRUE(specify->isVisible());
    // After expanding again, the row panel sits back on the 25-pixel row grid, which shows the
    // rows were restacked and not just shown again.
    EXPECT_EQ(specify->y() % 25, 0);
    EXPECT_EQ(visibleRows(), rowsExpanded);
}
