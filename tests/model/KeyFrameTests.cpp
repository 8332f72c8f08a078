/*
 * Tests keyed parameters. It covers how ValueAt interpolates and rounds, and what it answers with
 * no keys, one key or an unknown interpolation code. It also covers field timing, stable sorting,
 * adding and removing keys, rescaling every key to a total length, and inputs at the limits of
 * int, float and double. The SetKeyAt cases record message boxes instead of showing them.
 */
#include "ModelTestSupport.h"

#include "platform/MessageBox.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace modeltest;

namespace {
// Keys (0, -3000) Bezier, (6, 200) Bezier, (9, 0) Linear, stored out of order.
SIntParam FrameInCurve() {
    SIntParam p;
    // The keys go in out of frame order, and ValueAt sorts them in place, as the case below
    // checks.
    AddKey(p, 9, 0, kInterpolationLinear);
    AddKey(p, 0, -3000, kInterpolationBezier);
    AddKey(p, 6, 200, kInterpolationBezier);
    return p;
}

TEST(KeyFrames, BezierCurveRoundsHalfUpTowardZero) {
    const struct {
        double time;
        std::int32_t value;
    } cases[] = {{3, -1399}, {6, 200}, {7.5, 100}, {12, 0}, {-5, -3000}, {0, -3000}};
    SIntParam p = FrameInCurve();
    for (const auto& c : cases)
        EXPECT_EQ(p.ValueAt(c.time), c.value) << c.time;
    EXPECT_EQ(p.keys[0].frame, 0); // evaluation sorted the keys in place
}

TEST(KeyFrames, LinearSegmentsOnIntAndFloatParameters) {
    SIntParam up;
    AddKey(up, 0, 0);
    AddKey(up, 10, 5);
    // Int results round halves upward: 0.5 at frame 1 becomes 1, and -2.5 at frame 5 below becomes
    // -2.
    EXPECT_EQ(up.ValueAt(1), 1);
    SFloatParam upFloat;
    AddKey(upFloat, 0, 0.0f);
    AddKey(upFloat, 10, 5.0f);
    EXPECT_FLOAT_EQ(upFloat.ValueAt(1), 0.5f);
    SIntParam down;
    AddKey(down, 0, 0);
    AddKey(down, 10, -5);
    EXPECT_EQ(down.ValueAt(5), -2);
}

TEST(KeyFrames, StaticAndDegenerateParameters) {
    SFloatParam p;
    p.value = 3.0f;
    EXPECT_EQ(p.ValueAt(4), 3.0f);
    p.keyed = true; // keyed without keys answers the static value and stays keyed
    EXPECT_EQ(p.ValueAt(4), 3.0f);
    EXPECT_TRUE(p.keyed);
    AddKey(p, 5, 8.0f);
    // A single key answers its value at every frame, before and after it.
    EXPECT_EQ(p.ValueAt(0), 8.0f);
    EXPECT_EQ(p.ValueAt(100), 8.0f);
    AddKey(p, 10, 9.0f);
    p.keys[0].interpolation = 7; // unknown code falls back to the static value
    // With unknown interpolation code 7 on the first key, the static value 3 is answered between
    // the keys.
    EXPECT_EQ(p.ValueAt(6), 3.0f);
}

TEST(KeyFrames, SecondFieldInTimeIsHalfAFrameLater) {
    SFloatParam p;
    AddKey(p, 0, 0.0f);
    AddKey(p, 10, 10.0f);
    // The second field of even-first video and the first field of odd-first video are taken half a
    // frame later. On this 0-to-10 ramp, frame 4 then gives 4.5; progressive video has no shift.
    EXPECT_FLOAT_EQ(p.ValueAtField(4, kFieldSecond, kVideoEvenFieldFirst), 4.5f);
    EXPECT_FLOAT_EQ(p.ValueAtField(4, kFieldFirst, kVideoEvenFieldFirst), 4.0f);
    EXPECT_FLOAT_EQ(p.ValueAtField(4, kFieldFirst, kVideoOddFieldFirst), 4.5f);
    EXPECT_FLOAT_EQ(p.ValueAtField(4, kFieldSecond, kVideoOddFieldFirst), 4.0f);
    EXPECT_FLOAT_EQ(p.ValueAtField(4, kFieldProgressive, kVideoProgressive), 4.0f);
    struct {
        std::int32_t frame = 4, fieldMode = kFieldSecond, videoType = kVideoEvenFieldFirst;
    } pass;
    // The one-argument overload reads frame, fieldMode and videoType from the struct and gives the
    // same 4.5.
    EXPECT_FLOAT_EQ(p.ValueAtField(pass), 4.5f);
}

TEST(KeyFrames, EqualFramesKeepTheirOrderWhenSorted) {
    SIntParam p;
    for (int i = 0; i < 32; ++i)
        AddKey(p, (i * 7) % 5, i);
    p.SortKeysByFrame();
    for (std::size_t i = 1; i < p.keys.size(); ++i) {
        ASSERT_LE(p.keys[i - 1].frame, p.keys[i].frame);
        if (p.keys[i - 1].frame == p.keys[i].frame) {
            EXPECT_LT(p.keys[i - 1].value, p.keys[i].value);
        }
    }
}

class SetKeyAtTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records each message box text and answers kIdOk. TearDown puts the previous handler back
        // for later tests.
        previous_ = platform::SetMessageBoxHandler(
            [this](const std::string& text, const std::string&, unsigned) {
                boxes_.push_back(text);
                return platform::kIdOk;
            });
    }
    void TearDown() override { platform::SetMessageBoxHandler(previous_); }

    std::vector<std::string> boxes_;
    platform::MessageBoxHandler previous_;
};

TEST_F(SetKeyAtTest, AddsUpdatesAndRemovesKeys) {
    SIntParam p;
    p.value = 1;
    // The third argument true means remove. With no key at frame 5 the parameter is left unkeyed,
    // yet 1 is returned.
    EXPECT_EQ(p.SetKeyAt(5, 10, true), 1); // nothing at 5: nothing happens
    EXPECT_TRUE(p.keys.empty());
    EXPECT_FALSE(p.keyed);

    // Adding sets keyed and leaves exactFrame at 0. A second set at frame 5 updates that same key.
    EXPECT_EQ(p.SetKeyAt(5, 10, false), 1);
    ASSERT_EQ(p.keys.size(), 1u);
    EXPECT_TRUE(p.keyed);
    EXPECT_EQ(p.keys[0].exactFrame, 0.0);
    EXPECT_EQ(p.SetKeyAt(5, 20, false), 1);
    EXPECT_EQ(p.keys[0].value, 20);

    EXPECT_EQ(p.SetKeyAt(8, 30, false), 1);
    p.keys[1].selected = true; // removing at 5 also removes every other selected key
    // Removing at 5 also drops the selected key at 8. With no keys left, keyed clears and 0 is
    // returned.
    EXPECT_EQ(p.SetKeyAt(5, 0, true), 0);
    EXPECT_TRUE(p.keys.empty());
    EXPECT_FALSE(p.keyed);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(SetKeyAtTest, WarnsWhenAKeyExistsOnAnUnkeyedParameter) {
    SFloatParam p;
    AddKey(p, 3, 1.0f);
    p.keyed = false;
    // The key at frame 3 exists but keyed was cleared, so the value is updated and exactly one
    // warning box is shown.
    EXPECT_EQ(p.SetKeyAt(3, 2.0f, false), 1);
    EXPECT_EQ(p.keys[0].value, 2.0f);
    EXPECT_THAT(boxes_, ::testing::ElementsAre("[Warning]:Key Frame を無効-->有効化"));
}

TEST(KeyFrames, RemovingTheLastSelectedKeysLeavesTheirValueStatic) {
    CEffectRotate rotate;
    rotate.viewPoint.value = 50.0f;
    AddKey(rotate.viewPoint, 4, 70.0f);
    AddKey(rotate.viewPoint, 2, 60.0f);
    rotate.viewPoint.keys[0].selected = true;
    rotate.viewPoint.keys[1].selected = true;
    AddKey(rotate.centerX, 1, 5);
    AddKey(rotate.centerX, 2, 6);
    rotate.centerX.keys[1].selected = true;
    rotate.centerY.value = 9;

    rotate.RemoveSelectedKeys();
    EXPECT_FALSE(rotate.viewPoint.keyed);
    // viewPoint loses every key and becomes static with 60, the value of the key added later and
    // so last in array order.
    EXPECT_EQ(rotate.viewPoint.value, 60.0f); // last deleted in array order
    EXPECT_TRUE(rotate.centerX.keyed);
    EXPECT_EQ(rotate.centerX.keys.size(), 1u);
    // centerX keeps one key and stays keyed, so its static value is left unset; centerY is
    // untouched.
    EXPECT_EQ(rotate.centerX.value, kUnsetInt);
    EXPECT_EQ(rotate.centerY.value, 9);
}

TEST(KeyFrames, ClearKeySelectionReachesEveryKeyedParameter) {
    CVideoFilterParameter r;
    r.layers.layers.push_back(SLayer::CreateDefault());
    auto& wave = AddEffect<CEffectWave>(r.layers[0]);
    AddKey(wave.phase, 1, 1);
    AddKey(wave.gradient, 1, 1.0f);
    wave.phase.keys[0].selected = true;
    wave.gradient.keys[0].selected = true;
    // Clears the selection on int and float parameters alike, in every effect of every layer.
    r.layers.ClearKeySelection();
    EXPECT_FALSE(wave.phase.keys[0].selected);
    EXPECT_FALSE(wave.gradient.keys[0].selected);
}

class TotalLength : public ::testing::Test {
protected:
    void SetUp() override {
        record_.layers.layers.push_back(SLayer::CreateDefault());
        // One default layer with a Move and a BlurAverage, whose keys each case sets itself.
        move_ = &AddEffect<CEffectMove>(record_.layers[0]);
        blur_ = &AddEffect<CEffectBlurAverage>(record_.layers[0]);
    }
    CVideoFilterParameter record_;
    CEffectMove* move_ = nullptr;
    CEffectBlurAverage* blur_ = nullptr;
};

TEST_F(TotalLength, ScalesKeysSoTheLatestLandsOnTheLength) {
    AddKey(move_->x, 0, 1.0f);
    AddKey(move_->x, 6, 2.0f);
    AddKey(blur_->y, 9, 3);
    EXPECT_EQ(record_.layers.LastKeyFrame(), 9);
    // The latest key, 9, maps to 18, so every frame doubles: 6 becomes 12. exactFrame is written
    // along with frame.
    record_.layers.SetTotalLength(18);
    EXPECT_EQ(move_->x.keys[0].frame, 0);
    EXPECT_EQ(move_->x.keys[0].exactFrame, 0.0);
    EXPECT_EQ(move_->x.keys[1].frame, 12);
    EXPECT_EQ(move_->x.keys[1].exactFrame, 12.0);
    EXPECT_EQ(blur_->y.keys[0].frame, 18);
    EXPECT_EQ(blur_->y.keys[0].exactFrame, 18.0);
    EXPECT_EQ(record_.layers.LastKeyFrame(), 18);
}

TEST_F(TotalLength, RoundTripThroughAShortLengthRestoresTheKeys) {
    AddKey(move_->y, 0, 0.0f);
    AddKey(move_->y, 30, 1.0f);
    AddKey(blur_->x, 15, 1);
    AddKey(blur_->x, 16, 2);
    record_.layers.SetTotalLength(30);
    EXPECT_EQ(move_->y.keys[1].exactFrame, 30.0);
    // Going from 30 to 7 scales by 7/30, so 15 and 16 become 3.5 and about 3.73, and both round to
    // frame 4. Their fractional exactFrame values let the scale back to 30 restore 15 and 16.
    record_.layers.SetTotalLength(7);
    EXPECT_EQ(move_->y.keys[1].frame, 7);
    EXPECT_NEAR(move_->y.keys[1].exactFrame, 7.0, 1e-6);
    EXPECT_EQ(blur_->x.keys[0].frame, blur_->x.keys[1].frame); // 3.5 and 3.73 share frame 4
    record_.layers.SetTotalLength(30);
    EXPECT_EQ(move_->y.keys[0].frame, 0);
    EXPECT_EQ(move_->y.keys[0].exactFrame, 0.0);
    EXPECT_EQ(move_->y.keys[1].frame, 30);
    EXPECT_NEAR(move_->y.keys[1].exactFrame, 30.0, 1e-5);
    EXPECT_EQ(blur_->x.keys[0].frame, 15);
    EXPECT_EQ(blur_->x.keys[1].frame, 16);
}

TEST_F(TotalLength, WithoutAKeyBeyondFrameZeroNothingMoves) {
    record_.layers.SetTotalLength(100); // no keys at all
    AddKey(move_->x, 0, 1.0f);
    AddKey(blur_->x, 0, 1);
    // With no keys, or only keys at frame 0, nothing is scaled and the end position stays 0.
    record_.layers.SetTotalLength(100);
    EXPECT_EQ(move_->x.keys[0].frame, 0);
    EXPECT_EQ(move_->x.keys[0].exactFrame, 0.0);
    EXPECT_EQ(record_.layers.KeyEndPosition(), 0.0);
}

TEST_F(TotalLength, EndPositionPrefersSetExactFrames) {
    AddKey(move_->x, 20, 1.0f);
    AddKey(move_->x, 10, 1.0f, kInterpolationLinear, 10.4);
    // The end position is 10.4, the one nonzero exactFrame, even though another key sits at frame
    // 20. LastKeyFrame still answers the integer frame 20.
    EXPECT_EQ(move_->x.KeyEndPosition(), 10.4);
    EXPECT_EQ(move_->x.LastKeyFrame(), 20);
    move_->y.keyed = true; // keyed without keys becomes static
    // On a keyed parameter with no keys, LastKeyFrame returns 0 and clears keyed.
    EXPECT_EQ(move_->y.LastKeyFrame(), 0);
    EXPECT_FALSE(move_->y.keyed);
}

TEST(KeyFrames, ValuesFromPackagesNeverLeaveDefinedBehaviour) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SFloatParam f;
    // Keys at INT_MIN and INT_MAX with the float extremes. These calls only have to return; their
    // results go unchecked, except that a NaN value must come through as NaN.
    AddKey(f, INT_MIN, -std::numeric_limits<float>::max(), kInterpolationLinear);
    AddKey(f, INT_MAX, std::numeric_limits<float>::max(), kInterpolationLinear);
    (void)f.ValueAt(1e9);
    f.keys[0].value = nan;
    EXPECT_TRUE(std::isnan(f.ValueAt(5)));
    f.keys[0].value = inf;
    f.keys[0].interpolation = kInterpolationBezier;
    (void)f.ValueAt(5);

    SIntParam i;
    AddKey(i, INT_MIN, INT_MIN, kInterpolationLinear);
    AddKey(i, INT_MAX, INT_MAX, kInterpolationLinear);
    (void)i.ValueAt(0);
    (void)i.ValueAt(2147483646.5);
    i.keys[0].exactFrame = std::numeric_limits<double>::quiet_NaN();
    i.keys[1].exactFrame = 1e300;
    (void)i.KeyEndPosition();
    i.RescaleKeys(inf);
    // Rescaling by infinity leaves the last key at INT_MAX.
    EXPECT_EQ(i.keys[1].frame, INT_MAX);

    // Many keys with NaN positions: the long-array sort must stay well-ordered.
    SFloatParam many;
    for (int k = 0; k < 100; ++k)
        AddKey(many, 100 - k, 0.0f, kInterpolationLinear, k % 3 ? nan : k);
    EXPECT_EQ(many.KeyEndPosition(), 99.0);
}
} // namespace
