// Timeline rows, key marks and the mouse: click, Ctrl+click and band selection, marks on the
// summary rows, dragging keys in time, and the key commands of the context menu.
#include "ui/KeySelection.h"
#include "ui/TimelineMouse.h"
#include "ui/TimelineRows.h"

#include "UiEditTestSupport.h"

#include <gtest/gtest.h>

namespace {
using uitest::AddKey;

// One layer: Move (X keyed at 0, 10, 20; Y keyed at 10) and Opacity (keyed at 5 and 300).
// The ruler shows frames 0..29 of 100 at 20 pixels each, so frame f sits at x = 20 f + 1.
class Timeline : public ::testing::Test {
protected:
    Timeline() {
        uitest::FillRecord(layers, {{1, 5}});
        auto& move = uitest::MoveOf(layers, 0, 0);
        for (int f : {0, 10, 20})
            AddKey(move.x, f, static_cast<float>(f));
        AddKey(move.y, 10, 1.0f, kInterpolationBezier);
        auto& opacity = static_cast<CEffectOpacity&>(*layers[0].effects[1]);
        AddKey(opacity.opacity, 5, 50.0f);
        AddKey(opacity.opacity, 300, 60.0f);
        ruler.SetTimeScale(CTimeScale(30.0, false));
        SRulerInput in;
        in.width = 601;
        in.height = 31;
        in.totalFrames = 100;
        in.zoom = 0;
        ruler.Layout(in);
        Repaint();
    }
    void Repaint() {
        rows = BuildTimelineRows(layers, 0);
        PlaceKeyMarks(rows, ruler, marks);
    }
    static std::int32_t X(std::int32_t frame) { return 20 * frame + 1; }
    std::int32_t Y(std::size_t row) const { return rows[row].top + rows[row].height / 2; }
    CEffectMove& Move() { return uitest::MoveOf(layers, 0, 0); }
    std::vector<std::int32_t> XFrames() {
        std::vector<std::int32_t> frames;
        for (const auto& k : Move().x.keys)
            frames.push_back(k.frame);
        return frames;
    }
    std::size_t SelectedCount() { return SelectedKeys(layers).size(); }
    void Click(std::int32_t x, std::int32_t y, bool ctrl = false) {
        mouse.ButtonDown({x, y}, ctrl, false);
        mouse.ButtonUp({x, y}, ctrl, false);
        Repaint();
    }

    // Row order: layer 0, Move 1, X 2, Y 3, Opacity 4, Opacity(%) 5.
    static constexpr std::size_t kLayerRow = 0, kMoveRow = 1, kXRow = 2, kYRow = 3;
    SLayerList layers;
    CRuler ruler;
    std::vector<STimelineRow> rows;
    CKeyMarkMap marks;
    CTimelineMouse mouse{layers, marks, ruler};
};

TEST_F(Timeline, RowsFollowThePanelColumnAndItsExpandedFlags) {
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[kXRow].parameter.floatParam, &Move().x);
    EXPECT_EQ(rows[kXRow].top, 50);
    EXPECT_EQ(TimelineContentHeight(rows, 0), 150);
    layers[0].effects[0]->expanded = 0;
    Repaint();
    EXPECT_FALSE(rows[kXRow].visible);
    EXPECT_EQ(rows[4].top, 50);
    layers[0].expanded = 0;
    Repaint();
    EXPECT_EQ(TimelineContentHeight(rows, 0), 25);
    // Hidden rows draw no marks; the layer row still shows every key but the one off the ruler.
    EXPECT_EQ(marks.Marks().size(), 5u);
    EXPECT_EQ(TimelineContentHeight(BuildTimelineRows(layers, 40), 40), 25);
}

TEST_F(Timeline, KeysAreMarkedOnTheirRowTheirEffectRowAndTheirLayerRow) {
    // Five keys on the ruler, each drawn three times; frame 300 lies beyond the clip.
    EXPECT_EQ(marks.Marks().size(), 15u);
    EXPECT_EQ(marks.HitTest(X(300 % 100), Y(5)), CKeyRef());
    const CKeyRef onX = marks.HitTest(X(20), Y(kXRow));
    ASSERT_TRUE(onX);
    EXPECT_EQ(onX.Frame(), 20);
    EXPECT_EQ(marks.KeysAt(X(10), Y(kMoveRow)).size(), 2u);
    EXPECT_EQ(marks.KeysAt(X(10), Y(kLayerRow)).size(), 2u);
    // The mark is 10 pixels wide, right edge exclusive.
    EXPECT_TRUE(marks.HitTest(X(20) + 4, Y(kXRow) - 5));
    EXPECT_FALSE(marks.HitTest(X(20) + 5, Y(kXRow)));
    for (const SKeyMark& mark : marks.Marks())
        EXPECT_EQ(mark.bezier, mark.key == CKeyRef(&Move().y.keys[0]));
}

TEST_F(Timeline, ClickingALayerRowMarkSelectsEveryKeyDrawnThere) {
    Click(X(10), Y(kLayerRow));
    EXPECT_EQ(SelectedCount(), 2u);
    EXPECT_TRUE(Move().x.keys[1].selected);
    EXPECT_TRUE(Move().y.keys[0].selected);
    // The summary rows show a number with a selected key in the selected fill.
    for (const SKeyMark& mark : marks.Marks())
        EXPECT_EQ(mark.selectedFill, mark.key.Frame() == 10) << mark.row;
    // A click on empty space clears; Ctrl+click adds to a selection.
    Click(X(50), Y(kLayerRow));
    EXPECT_EQ(SelectedCount(), 0u);
    Click(X(0), Y(kXRow));
    Click(X(20), Y(kXRow), true);
    EXPECT_EQ(XFrames(), (std::vector<std::int32_t>{0, 10, 20}));
    EXPECT_TRUE(Move().x.keys[0].selected && Move().x.keys[2].selected);
    EXPECT_EQ(SelectedCount(), 2u);
}

TEST_F(Timeline, NothingIsAddedToTheSelectionWhileBusy) {
    mouse.ButtonDown({X(10), Y(kXRow)}, false, true);
    mouse.ButtonUp({X(10), Y(kXRow)}, false, true);
    EXPECT_EQ(SelectedCount(), 0u);
}

TEST_F(Timeline, DraggingLeftStopsEachKeyAtFrameZeroOnItsOwn) {
    Click(X(10), Y(kXRow));
    Click(X(20), Y(kXRow), true);
    mouse.ButtonDown({X(20), Y(kXRow)}, false, false);
    mouse.Move({X(20) + 1, Y(kXRow)}, false, false);
    ASSERT_TRUE(mouse.DragKey());
    EXPECT_EQ(mouse.DragKey().Frame(), 20);
    struct Step {
        std::int32_t pointerFrame;
        std::vector<std::int32_t> frames;
    };
    const Step steps[] = {
        {15, {0, 5, 15}},
        {5, {0, 0, 5}}, // the key at 5 stops at 0
        {2, {0, 0, 2}},
        {8, {0, 6, 8}}, // back right: the stopped key keeps its new distance
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(mouse.Move({X(step.pointerFrame) + 3, Y(kXRow)}, false, false));
        EXPECT_EQ(XFrames(), step.frames) << step.pointerFrame;
    }
    EXPECT_EQ(Move().x.keys[2].exactFrame, 8.0);
    // Off the ruler's pixel table nothing moves.
    EXPECT_FALSE(mouse.Move({700, Y(kXRow)}, false, false));
    EXPECT_EQ(mouse.ButtonUp({X(8), Y(kXRow)}, false, false), CTimelineMouse::Release::Commit);
    EXPECT_FALSE(mouse.DragKey());
    EXPECT_FALSE(mouse.PressPending());
}

TEST_F(Timeline, PressAndMoveOnAnUnselectedKeyDragsIt) {
    mouse.ButtonDown({X(20), Y(kXRow)}, false, false);
    mouse.Move({X(20), Y(kXRow)}, false, false);
    mouse.Move({X(25), Y(kXRow)}, false, false);
    EXPECT_EQ(XFrames(), (std::vector<std::int32_t>{0, 10, 25}));
    EXPECT_EQ(mouse.ButtonUp({X(25), Y(kXRow)}, false, false), CTimelineMouse::Release::Commit);
    // A click without a move only notifies.
    Repaint();
    mouse.ButtonDown({X(10), Y(kXRow)}, false, false);
    EXPECT_EQ(mouse.ButtonUp({X(10), Y(kXRow)}, false, false), CTimelineMouse::Release::Notify);
}

TEST_F(Timeline, RubberBandSelectsTheMarksItMeets) {
    mouse.ButtonDown({X(0) - 8, Y(kXRow) - 8}, false, false);
    EXPECT_TRUE(mouse.Move({X(12), Y(kYRow)}, false, false));
    EXPECT_TRUE(mouse.BandActive());
    EXPECT_TRUE(mouse.Move({X(12), Y(kYRow) + 2}, false, false));
    EXPECT_EQ(mouse.ButtonUp({X(12), Y(kYRow) + 2}, false, false), CTimelineMouse::Release::Notify);
    // X at 0 and 10, Y at 10; not X at 20.
    EXPECT_EQ(SelectedCount(), 3u);
    EXPECT_FALSE(Move().x.keys[2].selected);
    // A band with Ctrl adds, without it replaces.
    Repaint();
    mouse.ButtonDown({X(19), Y(kXRow) + 9}, true, false);
    mouse.Move({X(21), Y(kXRow) + 10}, true, false);
    mouse.ButtonUp({X(21), Y(kXRow) - 9}, true, false);
    EXPECT_EQ(SelectedCount(), 4u);
    Repaint();
    mouse.ButtonDown({X(19), Y(kXRow) + 9}, false, false);
    mouse.Move({X(21), Y(kXRow) + 10}, false, false);
    mouse.ButtonUp({X(21), Y(kXRow) - 9}, false, false);
    EXPECT_EQ(SelectedCount(), 1u);
}

TEST_F(Timeline, ContextMenuChecksAndKeyCommands) {
    EXPECT_FALSE(AnyKeySelected(layers));
    // Linear X key and Bezier Y key at frame 10: a mixed selection checks neither.
    Click(X(10), Y(kMoveRow));
    SInterpolationChecks checks = InterpolationChecksOfSelection(layers);
    EXPECT_FALSE(checks.linear || checks.bezier);
    SetSelectedInterpolation(layers, kInterpolationBezier);
    checks = InterpolationChecksOfSelection(layers);
    EXPECT_TRUE(checks.bezier && !checks.linear);
    EXPECT_EQ(Move().x.keys[0].interpolation, kInterpolationLinear);
    DeleteSelectedKeys(layers);
    EXPECT_EQ(XFrames(), (std::vector<std::int32_t>{0, 20}));
    // The last key gone, Y is static again at that key's value.
    EXPECT_FALSE(Move().y.keyed);
    EXPECT_EQ(Move().y.value, 1.0f);
    EXPECT_FALSE(AnyKeySelected(layers));
}
} // namespace
