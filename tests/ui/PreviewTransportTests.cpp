// Play, Loop, Stop, Space and the frame steps against the host kit's preview control.
#include "ui/PreviewTransport.h"

#include "hostkit/PreviewControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Each test gets its own host-kit preview control and a transport bound to it; positions logs, in
// order, every frame handed to the setter.
class Transport : public ::testing::Test {
protected:
    void SetCurrent(std::int32_t f) { positions.push_back(f); }
    std::function<void(std::int32_t)> Setter() {
        return [this](std::int32_t f) { SetCurrent(f); };
    }

    // The preview stays declared above the transport because members are built in declaration
    // order; swapped, the transport would get the pointer of a control not yet created.
    ComPtr<hostkit::PreviewControl> preview = hostkit::PreviewControl::Create();
    CPreviewTransport transport{preview.Get()};
    std::vector<std::int32_t> positions;
};

// From frame zero the toggle first moves to frame 1, through the setter and one seek with show
// flag 1, before starting a single pass.
TEST_F(Transport, SpaceAtFrameZeroFirstShowsFrameOneThenPlays) {
    transport.TogglePlay(0, Setter());
    EXPECT_EQ(positions, std::vector<std::int32_t>{1});
    ASSERT_EQ(preview->SeekCalls().size(), 1u);
    EXPECT_EQ(preview->SeekCalls()[0].frame, 1);
    EXPECT_EQ(preview->SeekCalls()[0].show, 1);
    EXPECT_EQ(preview->StartCalls(), std::vector<std::int32_t>{kHvxPlayOnce});
    // Space again stops.
    transport.TogglePlay(1, Setter());
    EXPECT_FALSE(preview->IsPlaying());
    EXPECT_EQ(preview->StopCalls(), 1);
}

TEST_F(Transport, PlayButtonDoesNotMoveThePositionAndPlayWhilePlayingStops) {
    transport.Play();
    EXPECT_TRUE(preview->IsPlaying());
    EXPECT_TRUE(preview->SeekCalls().empty());
    // Loop while playing only stops, so the second Loop starts looping; the three stops counted
    // are this one plus both Stop calls.
    transport.Loop();
    EXPECT_FALSE(preview->IsPlaying());
    transport.Loop();
    EXPECT_EQ(preview->StartCalls(), (std::vector<std::int32_t>{kHvxPlayOnce, kHvxPlayLoop}));
    transport.Stop();
    transport.Stop();
    // Stop while stopped still asks the editor to stop.
    EXPECT_EQ(preview->StopCalls(), 3);
}

TEST_F(Transport, StepsStayInsideTheClip) {
    // With 300 frames the range is 0 to 299, so stepping below 0 or past 299 returns nothing, sets
    // nothing and seeks nothing.
    EXPECT_EQ(transport.Step(0, -1, 300, Setter()), std::nullopt);
    EXPECT_EQ(transport.Step(299, 1, 300, Setter()), std::nullopt);
    EXPECT_EQ(transport.Step(298, 1, 300, Setter()), 299);
    EXPECT_EQ(positions, std::vector<std::int32_t>{299});
    ASSERT_EQ(preview->SeekCalls().size(), 1u);
    EXPECT_EQ(preview->SeekCalls()[0].frame, 299);
}

TEST_F(Transport, WithoutAPreviewNothingPlaysAndStepsOnlyMoveThePosition) {
    CPreviewTransport none(nullptr);
    none.Play();
    none.Loop();
    none.Stop();
    none.TogglePlay(0, Setter());
    EXPECT_TRUE(positions.empty());
    EXPECT_FALSE(none.IsPlaying());
    EXPECT_EQ(none.Step(4, 1, 300, Setter()), 5);
    EXPECT_EQ(positions, std::vector<std::int32_t>{5});
    // An editor without a preview to show (play state 0) likewise.
    preview->SetAvailable(false);
    // The one entry left in positions is the 5 from the step above, so this toggle did not move to
    // frame 1.
    transport.TogglePlay(0, Setter());
    transport.Play();
    EXPECT_TRUE(preview->StartCalls().empty());
    EXPECT_EQ(positions.size(), 1u);
}
} // namespace
