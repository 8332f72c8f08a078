// The window's linear history: snapshots compared by packed form, a redo tail dropped by the
// next edit, and ends that do nothing.
#include "ui/UndoHistory.h"

#include "UiEditTestSupport.h"

#include <gtest/gtest.h>

namespace {
using uitest::MoveOf;

class History : public ::testing::Test {
protected:
    History() {
        uitest::FillRecord(initial.layers, {{1}});
        initial.CopyTo(working);
    }
    // One edit of the working record: Move X takes a new static value.
    void Edit(float x) { MoveOf(working.layers, 0, 0).x.value = x; }
    float CurrentX() const { return MoveOf(history.Current().layers, 0, 0).x.value; }

    CVideoFilterParameter initial;
    CVideoFilterParameter working;
    CUndoHistory history{initial};
};

TEST_F(History, StartsAtTheInitialRecordWithBothEndsDoingNothing) {
    EXPECT_TRUE(history.AtInitial());
    EXPECT_EQ(&history.Current(), &initial);
    EXPECT_FALSE(history.Undo());
    EXPECT_FALSE(history.Redo());
    EXPECT_EQ(history.Size(), 1u);
}

TEST_F(History, CommitWithoutChangeAddsNoEntryEvenWhenOnlyPanelStateDiffers) {
    EXPECT_FALSE(history.Record(working));
    // Expanded and panel marks are not part of the packed form.
    working.layers[0].expanded = 0;
    working.layers[0].effects[0]->panelMark = false;
    EXPECT_FALSE(history.Record(working));
    Edit(12.0f);
    EXPECT_TRUE(history.Record(working));
    EXPECT_FALSE(history.Record(working));
    EXPECT_EQ(history.Size(), 2u);
    EXPECT_EQ(CurrentX(), 12.0f);
    // A snapshot is a deep copy: later edits of the working record do not reach it.
    Edit(13.0f);
    EXPECT_EQ(CurrentX(), 12.0f);
}

TEST_F(History, UndoThenEditDropsTheRedoTail) {
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) {
        Edit(x);
        ASSERT_TRUE(history.Record(working));
    }
    ASSERT_EQ(history.Size(), 5u);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(history.Undo());
    EXPECT_EQ(CurrentX(), 1.0f);
    EXPECT_TRUE(history.CanRedo());
    Edit(9.0f);
    EXPECT_TRUE(history.Record(working));
    EXPECT_EQ(history.Size(), 3u);
    EXPECT_EQ(CurrentX(), 9.0f);
    EXPECT_FALSE(history.Redo());
}

TEST_F(History, RestoreBringsBackTheEntryAndMarksEveryPanel) {
    working.safeColor = 1;
    Edit(5.0f);
    ASSERT_TRUE(history.Record(working));
    ASSERT_TRUE(history.Undo());
    history.Restore(working);
    EXPECT_TRUE(working.IsSame(initial));
    EXPECT_EQ(working.safeColor, 0u);
    ASSERT_TRUE(history.Redo());
    EXPECT_FALSE(history.CanRedo());
    history.Restore(working);
    EXPECT_EQ(working.safeColor, 1u);
    EXPECT_EQ(MoveOf(working.layers, 0, 0).x.value, 5.0f);
    EXPECT_TRUE(working.layers[0].panelMark);
    EXPECT_TRUE(working.layers[0].effects[0]->panelMark);
    // Undo back to the start: Cancel would not ask.
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(history.AtInitial());
}
} // namespace
