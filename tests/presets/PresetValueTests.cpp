// A second reading of the presets: evaluated through GetPreset and ValueAt, their values at
// chosen frames must match what the descriptions give when worked out by hand.
// Linear: y0 + (y1 - y0) * t; Bezier: y0 + (y1 - y0) * (3t^2 - 2t^3), so t = 1/2 gives the
// midpoint for both; integers add 0.5 and truncate.
#include "PresetTestSupport.h"

#include "model/Effects.h"
#include "model/Presets.h"
#include "model/VideoFilterParameter.h"

#include <gmock/gmock.h>

using namespace presettest;
using ::testing::IsEmpty;

namespace {
template <class T> T& EffectAt(SLayerList& layers, std::size_t layer, std::size_t effect) {
    T* found = dynamic_cast<T*>(layers[layer].effects.at(effect).get());
    if (!found)
        throw std::runtime_error("unexpected effect class");
    return *found;
}

using PresetValues = PresetTest;

TEST_F(PresetValues, Preset1MovesInFromTheLeftAndSettlesAtFrame9) {
    SLayerList layers;
    ASSERT_TRUE(GetPreset(1, layers));
    ASSERT_EQ(layers.Size(), 1u);
    ASSERT_EQ(layers[0].effects.size(), 3u);
    EXPECT_TRUE(layers[0].reservedFlag);
    EXPECT_EQ(layers[0].effects[1]->effectId, kEffectBlur);
    EXPECT_EQ(layers[0].effects[2]->effectId, kEffectAfterImage);
    EXPECT_EQ(layers.LastKeyFrame(), 9);

    // The package stored integers; the layer holds the float layout.
    CEffectMove& move = EffectAt<CEffectMove>(layers, 0, 0);
    ASSERT_TRUE(move.x.keyed);
    ASSERT_EQ(move.x.keys.size(), 3u);
    const std::int32_t frames[] = {0, 6, 9};
    const float values[] = {-3000.0f, 200.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(move.x.keys[i].frame, frames[i]);
        EXPECT_EQ(move.x.keys[i].value, values[i]);
    }
    EXPECT_FALSE(move.y.keyed);
    EXPECT_EQ(move.y.ValueAt(4), 0.0f);

    EXPECT_EQ(move.x.ValueAt(-5), -3000.0f); // before the first key: held
    EXPECT_EQ(move.x.ValueAt(3), -1400.0f);  // B, t = 3/6 = 0.5: -3000 + 3200 * 0.5
    EXPECT_EQ(move.x.ValueAt(6), 200.0f);    // on the key
    EXPECT_EQ(move.x.ValueAt(7.5), 100.0f);  // B, t = 1.5/3 = 0.5: 200 - 200 * 0.5
    EXPECT_EQ(move.x.ValueAt(12), 0.0f);     // after the last key: held

    CEffectBlurAverage& blur = EffectAt<CEffectBlurAverage>(layers, 0, 1);
    EXPECT_EQ(blur.x.ValueAt(0), 100); // first key at 6 held before it
    EXPECT_EQ(blur.x.ValueAt(7), 74);  // B, t = 1/3: 3/9 - 2/27 = 7/27; 100 - 700/27 = 74.07
    EXPECT_EQ(blur.x.ValueAt(9), 0);
    EXPECT_EQ(blur.y.ValueAt(7), 0); // static 0
    EXPECT_EQ(EffectAt<CEffectMotionBlur>(layers, 0, 2).blurOpacity.ValueAt(3), 70);
}

TEST_F(PresetValues, Preset5WobblesAboutZAfterComingToRest) {
    SLayerList layers;
    ASSERT_TRUE(GetPreset(5, layers));
    CEffectRotate& rotate = EffectAt<CEffectRotate>(layers, 0, 3);
    EXPECT_EQ(rotate.rotateZ.ValueAt(4), 0.0f);     // L 0:0 to 8:0
    EXPECT_EQ(rotate.rotateZ.ValueAt(8.5), 1.0f);   // L 8:0 to 9:2, half way
    EXPECT_EQ(rotate.rotateZ.ValueAt(10), 0.0f);    // L 9:2 to 11:-2, half way
    EXPECT_EQ(rotate.rotateZ.ValueAt(12.5), 1.0f);  // L 11:-2 to 13:2, 3/4 way: -2 + 4 * 0.75
    EXPECT_EQ(rotate.rotateZ.ValueAt(14), 0.5f);    // L 13:2 to 15:-1, half way: 2 - 3 * 0.5
    EXPECT_EQ(rotate.rotateZ.ValueAt(16), 0.0f);    // L 15:-1 to 17:1, half way
    EXPECT_EQ(rotate.rotateZ.ValueAt(18.5), 0.25f); // L 17:1 to 19:0, 3/4 way: 1 - 0.75
    EXPECT_EQ(rotate.rotateZ.ValueAt(40), 0.0f);
    EXPECT_EQ(rotate.centerX.ValueAt(10), 960);
    EXPECT_EQ(rotate.centerY.ValueAt(10), 250);
    EXPECT_EQ(layers.LastKeyFrame(), 19);
}

TEST_F(PresetValues, Preset9ComesInFromFourCorners) {
    SLayerList layers;
    ASSERT_TRUE(GetPreset(9, layers));
    ASSERT_EQ(layers.Size(), 4u);
    // Layer i starts at (a, b) and reaches (0, 0) at frame 10 in a straight line.
    const struct {
        float a, b;
    } starts[] = {{-1000, -1000}, {-1000, 1000}, {1000, 1000}, {1000, -1000}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layers[i].reservedFlag, i == 0);
        CEffectMove& move = EffectAt<CEffectMove>(layers, i, 0);
        EXPECT_EQ(move.x.ValueAt(0), starts[i].a);
        EXPECT_EQ(move.x.ValueAt(2.5), starts[i].a * 0.75f); // 1/4 of the way
        EXPECT_EQ(move.y.ValueAt(5), starts[i].b * 0.5f);    // half way
        EXPECT_EQ(move.y.ValueAt(10), 0.0f);
        EXPECT_EQ(EffectAt<CEffectMotionBlur>(layers, i, 1).blurOpacity.ValueAt(5), 50);
    }
    // Frames decide timing; the unrounded positions only matter to length changes.
    EXPECT_EQ(layers.LastKeyFrame(), 10);
    EXPECT_DOUBLE_EQ(layers.KeyEndPosition(), 10.000001);
}

TEST_F(PresetValues, Preset21SpinsWhileMovingIn) {
    SLayerList layers;
    ASSERT_TRUE(GetPreset(21, layers));
    CEffectRotate& rotate = EffectAt<CEffectRotate>(layers, 0, 0);
    EXPECT_EQ(rotate.rotateZ.ValueAt(1.5), 0.0f);    // L 0:-20 to 3:20, half way
    EXPECT_EQ(rotate.rotateZ.ValueAt(7.5), 0.0f);    // L 6:-20 to 9:20, half way
    EXPECT_EQ(rotate.rotateZ.ValueAt(14.5), 170.0f); // L 12:-20 to 17:360: -20 + 380 * 2.5/5
    EXPECT_EQ(rotate.rotateZ.ValueAt(17), 360.0f);
    CEffectMove& move = EffectAt<CEffectMove>(layers, 0, 1);
    EXPECT_EQ(move.x.ValueAt(8.5), -1000.0f); // L 0:-2000 to 17:0, half way
    EXPECT_EQ(move.x.ValueAt(17), 0.0f);
    EXPECT_EQ(layers.LastKeyFrame(), 17);
}

TEST_F(PresetValues, Preset46BouncesWithOvershootingBezierKeys) {
    SLayerList layers;
    ASSERT_TRUE(GetPreset(46, layers));
    CEffectResize& resize = EffectAt<CEffectResize>(layers, 0, 0);
    EXPECT_EQ(resize.x.ValueAt(2), 85.0f);    // B 0:50 to 4:120, t = 0.5
    EXPECT_EQ(resize.x.ValueAt(6.5), 95.0f);  // B 4:120 to 9:70, t = 0.5
    EXPECT_EQ(resize.x.ValueAt(11.5), 90.0f); // B 9:70 to 14:110, t = 0.5
    EXPECT_EQ(resize.x.ValueAt(16), 105.0f);  // B 14:110 to 18:100, t = 0.5
    EXPECT_EQ(resize.y.ValueAt(2), 125.0f);   // B 0:200 to 4:50, t = 0.5
    // B 4:50 to 9:150 at 5: t = 1/5, 3t^2 - 2t^3 = 0.12 - 0.016 = 0.104; 50 + 100 * 0.104
    EXPECT_FLOAT_EQ(resize.y.ValueAt(5), 60.4f);
    EXPECT_EQ(resize.y.ValueAt(30), 100.0f);
    EXPECT_EQ(layers.LastKeyFrame(), 18);
}

TEST_F(PresetValues, Preset49ShakesBetween100And90EveryTwoFrames) {
    SLayerList layers;
    ASSERT_TRUE(GetPreset(49, layers));
    CEffectResize& resize = EffectAt<CEffectResize>(layers, 0, 0);
    EXPECT_EQ(resize.x.keys.size(), 31u);
    EXPECT_EQ(resize.x.ValueAt(0), 100.0f);
    EXPECT_EQ(resize.x.ValueAt(1), 95.0f);   // L 0:100 to 2:90, half way
    EXPECT_EQ(resize.x.ValueAt(2), 90.0f);   // key 2 (the second) is 90
    EXPECT_EQ(resize.y.ValueAt(3.5), 97.5f); // L 2:90 to 4:100, 3/4 way
    EXPECT_EQ(resize.x.ValueAt(58), 90.0f);  // 58 = 2 * 29, odd index: 90
    EXPECT_EQ(resize.y.ValueAt(59), 95.0f);
    EXPECT_EQ(resize.x.ValueAt(60), 100.0f); // ends at 100
    EXPECT_EQ(resize.x.ValueAt(75), 100.0f);
    EXPECT_EQ(layers.LastKeyFrame(), 60);
}

TEST_F(PresetValues, Preset39IsAWarmTrailFromAVersion101Package) {
    SLayerList layers;
    ASSERT_TRUE(GetPreset(39, layers));
    ASSERT_EQ(layers.Size(), 1u);
    EXPECT_FALSE(layers[0].reservedFlag);
    CEffectTrail& trail = EffectAt<CEffectTrail>(layers, 0, 0);
    EXPECT_EQ(trail.specifyRgb.ValueAt(0), 1);
    EXPECT_EQ(trail.r.ValueAt(0), 255);
    EXPECT_EQ(trail.g.ValueAt(0), 127);
    EXPECT_EQ(trail.b.ValueAt(0), 40);
    EXPECT_EQ(trail.lengthY.ValueAt(0), -80.0f);
    EXPECT_EQ(layers.LastKeyFrame(), 0);
}

TEST_F(PresetValues, Preset31HoldsItsFirstKeyThroughNegativeFrames) {
    SLayerList layers;
    ASSERT_TRUE(GetPreset(31, layers));
    CEffectShiningText& shine = EffectAt<CEffectShiningText>(layers, 0, 0);
    // Times before 0 count as 0, which lies on the third key (60); then L 0:60 to 28:0.
    EXPECT_EQ(shine.brightness.ValueAt(-3), 60.0f);
    EXPECT_EQ(shine.brightness.ValueAt(14), 30.0f);
    EXPECT_EQ(EffectAt<CEffectMotionBlurPreMultiply>(layers, 0, 2).effectId, kEffectMotionBlur);
    EXPECT_THAT(Errors(), IsEmpty());
}
} // namespace
