// The timeline panel as a widget, driven offscreen with QTest events: key marks in the picture,
// dragging with the mouse, the context menu for a mixed selection, and its keyboard table.
#include "ui/RulerPainter.h"
#include "ui/TimeLineDialog.h"
#include "ui/TimelineArea.h"

#include "UiEditTestSupport.h"
#include "ui/KeySelection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <vector>

namespace {
using uitest::AddKey;

// Builds the one QApplication on first call and hands it out afterwards. argc and argv are static
// because QApplication keeps using them for its whole life, and the object is never deleted, so it
// outlives every widget of every test.
QApplication& App() {
    static int argc = 1;
    static char name[] = "ui_timeline_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Stands in for the window that owns the timeline and only records what the timeline asks of it.
// Commits, key codes and counters let a test count commits, notifies and posted keys; busy is
// returned by IsBusy and selectedEffect decides which row counts as selected.
class FakeOwner : public ui::ITimelineOwner {
public:
    bool IsBusy() const override { return busy; }
    void CommitChange(int record) override { commits.push_back(record); }
    void NotifyWithoutHistory() override { ++notifies; }
    void RefreshAllParameterPanels() override { ++refreshes; }
    void TogglePlay() override { ++toggles; }
    void PostKeyToDialog(const QKeyEvent* key) override { posted.push_back(key->key()); }
    void TimelineScrolledHorizontally() override { ++hScrolls; }
    void TimelineScrolledVertically(bool) override { ++vScrolls; }
    // Only the row of kind Effect whose effect is selectedEffect is reported selected; the layer
    // and parameter rows of that effect are not.
    bool IsRowSelected(const STimelineRow& row) const override {
        return row.effect == selectedEffect && row.kind == STimelineRow::Kind::Effect;
    }

    bool busy = false;
    std::vector<int> commits;
    int notifies = 0, refreshes = 0, toggles = 0, hScrolls = 0, vScrolls = 0;
    std::vector<int> posted;
    const CEffect* selectedEffect = nullptr;
};

// One layer with Move (X keyed at 0 and 10 linear, Y keyed at 10 Bezier), 20 pixels per frame.
// Makes the application before any widget member exists.
struct WithApp {
    // Bases are built before members, so this runs before the fixture's QWidget members exist,
    // which Qt requires.
    WithApp() { App(); }
};

class TimelineWidget : public ::testing::Test, private WithApp {
protected:
    // Paint runs last, once the timeline has its size and is shown, because its callback passes
    // the marker span to the timeline and repaints it.
    TimelineWidget() {
        uitest::FillRecord(layers, {{1}});
        AddKey(Move().x, 0, 0.0f);
        AddKey(Move().x, 10, 100.0f);
        AddKey(Move().y, 10, 5.0f, kInterpolationBezier);
        ruler.SetTimeScale(CTimeScale(30.0, false));
        strip.resize(621, 35);
        painter = std::make_unique<ui::CRulerPainter>(
            &strip, &ruler,
            [] {
                SRulerInput in;
                in.totalFrames = 100;
                in.zoom = 0;
                // Frame 5 is the current frame, so the marker and position line sit at X(5) = 101.
                in.currentFrame = 5;
                return in;
            },
            [this](int markerX, int endX) {
                timeline.SetMarker(markerX, endX);
                timeline.PaintTimeline();
            });
        timeline.resize(621, 200);
        timeline.show();
        painter->Paint();
    }
    CEffectMove& Move() { return uitest::MoveOf(layers, 0, 0); }
    // Pixel of a frame at zoom 0 with 20 pixels per frame; frame 10 lies at 201.
    static int X(int frame) { return 20 * frame + 1; }
    int RowY(std::size_t row) const {
        const auto& r = timeline.Rows()[row];
        return r.top + r.height / 2;
    }
    // Reads the timeline's own offscreen picture, so no screen grab is needed.
    QColor At(int x, int y) const { return timeline.Picture().pixelColor(x, y); }

    SLayerList layers;
    CRuler ruler;
    FakeOwner owner;
    QWidget strip;
    // Declared after owner, layers and ruler because members are built in declaration order and
    // the dialog takes their addresses.
    ui::CTimeLineDialog timeline{&owner, &layers, &ruler, nullptr};
    // Made in the constructor body because its callback captures this and uses timeline.
    std::unique_ptr<ui::CRulerPainter> painter;
};

TEST_F(TimelineWidget, PaintsRowsKeysAndTheRulerMarker) {
    // Rows: layer, Move, X, Y.
    ASSERT_EQ(timeline.Rows().size(), 4u);
    EXPECT_EQ(At(X(10), RowY(2)), QColor(255, 255, 215));
    EXPECT_EQ(At(X(10), RowY(1)), QColor(255, 255, 215));
    // X(5) + 8 = 109 lies between the marks at 1 and 201, so this is the X row's background.
    EXPECT_EQ(At(X(5) + 8, RowY(2)), QColor(81, 81, 81));
    // The current position line at frame 5, and the ruler's marker above it.
    EXPECT_EQ(ruler.MarkerX(), X(5));
    // Eight pixels below the row middle, clear of any mark, the position line shows.
    EXPECT_EQ(At(X(5), RowY(2) + 8), QColor(0, 176, 240));
    // Below the marker's triangle its red line; between ticks the ruler's own colour.
    EXPECT_EQ(painter->Picture().pixelColor(X(5), 25), QColor(153, 0, 0));
    EXPECT_EQ(painter->Picture().pixelColor(X(5), 8), QColor(71, 71, 71));
    EXPECT_EQ(painter->Picture().pixelColor(X(20) + 10, 25), QColor(160, 170, 180));
    EXPECT_EQ(painter->Picture().pixelColor(X(20), 25), QColor(0, 0, 0));
    // For a person to look at: ruler above timeline.
    QImage both(timeline.Picture().width(), 31 + timeline.Picture().height(), QImage::Format_RGB32);
    QPainter p(&both);
    p.drawImage(0, 0, painter->Picture());
    p.drawImage(0, 31, timeline.Picture());
    p.end();
    both.save(QString::fromUtf8(VMFX_BIN_DIR) + "/../timeline_widget.png");
    // The selected panel's row is lighter.
    owner.selectedEffect = layers[0].effects[0].get();
    timeline.PaintTimeline();
    // X(3) = 61 lies on no mark, so the Move row's own fill shows.
    EXPECT_EQ(At(X(3), RowY(1)), QColor(128, 128, 128));
}

TEST_F(TimelineWidget, DraggingAKeyWithTheMouseMovesItAndCommitsOnce) {
    QTest::mousePress(&timeline, Qt::LeftButton, {}, QPoint(X(10), RowY(2)));
    // The press alone selects the key and repaints it in the selected colour before any move.
    EXPECT_EQ(At(X(10), RowY(2)), QColor(255, 242, 0));
    QTest::mouseMove(&timeline, QPoint(X(10) + 2, RowY(2)));
    // The pointer ends 4 frames right of the press, so the key goes from 10 to 14; only the X key
    // is selected, so Y stays at 10.
    QTest::mouseMove(&timeline, QPoint(X(14) + 2, RowY(2)));
    QTest::mouseRelease(&timeline, Qt::LeftButton, {}, QPoint(X(14) + 2, RowY(2)));
    EXPECT_EQ(Move().x.keys[1].frame, 14);
    EXPECT_EQ(Move().y.keys[0].frame, 10);
    EXPECT_EQ(owner.commits, std::vector<int>{1});
    EXPECT_EQ(At(X(14), RowY(2)), QColor(255, 242, 0));
    // A plain click only notifies.
    QTest::mouseClick(&timeline, Qt::LeftButton, {}, QPoint(X(0), RowY(2)));
    EXPECT_EQ(owner.commits.size(), 1u);
    EXPECT_EQ(owner.notifies, 1);
}

TEST_F(TimelineWidget, ContextMenuOpensOnlyWithASelectionAndChecksNothingWhenMixed) {
    int shown = 0;
    bool linearChecked = true, bezierChecked = true;
    QAction* pick = nullptr;
    int pickCommand = ui::CTimeLineDialog::kCommandBezier;
    // Replaces the menu's run: it notes the check state of the linear and Bezier actions and
    // returns the Bezier action as the user's pick.
    timeline.SetMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
        ++shown;
        for (QAction* a : menu.actions()) {
            if (a->data().toInt() == ui::CTimeLineDialog::kCommandLinear)
                linearChecked = a->isChecked();
            if (a->data().toInt() == ui::CTimeLineDialog::kCommandBezier)
                bezierChecked = a->isChecked();
            if (a->data().toInt() == pickCommand)
                pick = a;
        }
        return pick;
    });
    // Frame 50 holds no key, so nothing is selected and no menu opens.
    QTest::mouseClick(&timeline, Qt::RightButton, {}, QPoint(X(50), RowY(1)));
    EXPECT_EQ(shown, 0);
    // The effect row's mark at 10 stands for the linear X key and the Bezier Y key.
    QTest::mouseClick(&timeline, Qt::RightButton, {}, QPoint(X(10), RowY(1)));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(linearChecked);
    EXPECT_FALSE(bezierChecked);
    EXPECT_EQ(Move().x.keys[1].interpolation, kInterpolationBezier);
    EXPECT_EQ(owner.commits, std::vector<int>{1});
    // Both keys at 10 are now Bezier, so the layer row's mark checks Bezier alone.
    QTest::mouseClick(&timeline, Qt::RightButton, {}, QPoint(X(10), RowY(0)));
    EXPECT_TRUE(bezierChecked);
    EXPECT_FALSE(linearChecked);
}

TEST_F(TimelineWidget, KeyboardTable) {
    QTest::mouseClick(&timeline, Qt::LeftButton, {}, QPoint(X(0), RowY(2)));
    ASSERT_TRUE(AnyKeySelected(layers));
    // Ctrl+Z is handed on to the owner and the key selection is cleared.
    QTest::keyClick(&timeline, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(owner.posted, std::vector<int>{Qt::Key_Z});
    EXPECT_FALSE(AnyKeySelected(layers));
    QTest::keyClick(&timeline, Qt::Key_Space);
    EXPECT_EQ(owner.toggles, 1);
    QTest::mouseClick(&timeline, Qt::LeftButton, {}, QPoint(X(0), RowY(2)));
    // Delete removes the selected key at frame 0, leaving the key at 10, and commits.
    QTest::keyClick(&timeline, Qt::Key_Delete);
    ASSERT_EQ(Move().x.keys.size(), 1u);
    EXPECT_EQ(Move().x.keys[0].frame, 10);
    EXPECT_EQ(owner.commits.back(), 1);
}
} // namespace

namespace {
// The whole time side: ruler strip 621 pixels wide (a 601-pixel ruler), zoom bar, label.
class TimeArea : public ::testing::Test, private WithApp {
protected:
    TimeArea() {
        uitest::FillRecord(layers, {{1}});
        AddKey(uitest::MoveOf(layers, 0, 0).x, 40, 1.0f);
        strip.resize(621, 35);
        timeline().resize(621, 200);
        // 30000/1001 frames per second with drop-frame timecode, a 600-frame clip, current frame
        // 300.
        area.SetClip(600, 30000.0 / 1001.0, true);
        area.SetCurrentFrame(300);
    }
    // The dialog is owned by the area; the fixture only borrows it.
    ui::CTimeLineDialog& timeline() { return *area.Timeline(); }

    SLayerList layers;
    FakeOwner owner;
    QWidget parent;
    QWidget strip;
    QScrollBar zoom{Qt::Horizontal};
    QLabel label;
    // Declared last so every widget and scroll bar it points to already exists.
    ui::CTimelineArea area{&owner, &layers, &parent, &strip, &zoom, &label};
};

TEST_F(TimeArea, PositionLabelShowsDropFrameTimecode) {
    area.SetCurrentFrame(1800);
    // At 1800 the new minute's label skips ;00 and ;01, so it reads ;02, while 1799 is still ;29
    // of second 59.
    EXPECT_EQ(label.text().toStdString(), "  Cur 00:01:00;02");
    area.SetCurrentFrame(1799);
    EXPECT_EQ(label.text().toStdString(), "  Cur 00:00:59;29");
    // Setting the frame it already has reports no change.
    EXPECT_FALSE(area.SetCurrentFrame(1799));
}

TEST_F(TimeArea, ZoomingInKeepsTheCurrentFrameUnderTheMarker) {
    const int before = area.Ruler().MarkerX();
    zoom.triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(area.Zoom(), 0);
    EXPECT_FALSE(area.Ruler().Coarse());
    EXPECT_EQ(area.Ruler().MarkerX(), before);
    // The timeline's horizontal bar takes the zoom as its page and the share of the position.
    EXPECT_EQ(timeline().HorizontalScroll(), 50);
    zoom.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(area.Zoom(), 16);
}

TEST_F(TimeArea, ClickAndScrubOnTheRuler) {
    zoom.triggerAction(QAbstractSlider::SliderToMinimum);
    const std::int32_t first = area.Ruler().FirstVisible();
    ASSERT_TRUE(area.ClickAt(45));
    // Pixel 45 lies in the span of the second frame after the first visible one, from X(2) = 41 up
    // to X(3) = 61, and the view does not scroll.
    EXPECT_EQ(area.CurrentFrame(), first + 2);
    EXPECT_EQ(area.Ruler().FirstVisible(), first);
    // Beyond the right end the view scrolls one step only at the sixth move.
    std::int32_t count = 0;
    for (; count < 6; ++count)
        EXPECT_FALSE(area.ScrubAt(700, count));
    const int scroll = timeline().HorizontalScroll();
    // The next call scrolls the bar by one and puts the current frame on the last visible frame.
    EXPECT_TRUE(area.ScrubAt(700, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(timeline().HorizontalScroll(), scroll + 1);
    EXPECT_EQ(area.CurrentFrame(), area.Ruler().TimeScale().ToFrame(area.Ruler().LastVisible()));
}
} // namespace
