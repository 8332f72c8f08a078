/*
 * Holds the built-in presets as functions that append layers, effects and keys to a layer list,
 * and a table mapping each preset id to its function. BuildPresetLayers scans the table and runs
 * the matching function on the caller's list. Shapes used by several presets, such as the sideways
 * entry with overshoot, the brake wobble and the glow slit, are helpers called with each preset's
 * values.
 */
#include "model/PresetContent.h"

#include "model/PresetBuilder.h"

#include <initializer_list>

// Each preset is written in list order of its layers and chain order of their effects. Every
// parameter not set here keeps its catalogue default; the static value of a keyed parameter is
// left at the default, as nothing reads it while keys exist. Keys are stored in the order
// written. At(x) gives a key the unrounded position a length change left on it.

namespace {
using namespace preset;

// Move X in from one side, overshooting and settling at frame 9, blurred while it moves.
SLayer& FrameInSideways(SLayerList& p, double from, double overshoot) {
    // Appends one layer with Move, Blur and AfterImage in that chain order and returns it so a
    // caller can add effects after them.
    SLayer& l = AddLayer(p);
    // From -3000 the layer passes 200 at frame 6 and reaches 0 at frame 9; the right-hand callers
    // flip both signs.
    Keys(Move(l).x, {B(0, from), B(6, overshoot), L(9, 0)});
    CEffectBlurAverage& blur = Blur(l);
    // Horizontal blur peaks at 100 at frame 6 and is gone by frame 9, covering the last part of
    // the move; vertical blur is held at 0.
    Keys(blur.x, {B(6, 100), L(9, 0)});
    blur.y.value = 0;
    AfterImage(l).blurOpacity.value = 70;
    return l;
}

// A small damped wobble of the Z angle once the layer has come to rest.
void Brake(SLayer& l, std::int32_t centerX) {
    // Appended after the helper's effects, so the wobble comes last in the chain.
    CEffectRotate& rotate = Rotate3D(l);
    rotate.centerX.value = centerX;
    rotate.centerY.value = 250;
    // The Z angle is held at 0 through frame 8, then swings 2, -2, 2, -1, 1 every two frames and
    // settles at 0 on frame 19.
    Keys(rotate.rotateZ,
         {L(0, 0), L(8, 0), L(9, 2), L(11, -2), L(13, 2), L(15, -1), L(17, 1), L(19, 0)});
}

// Move X in along a straight line with a long after image.
void AfterImageSideways(SLayerList& p, double from, double near) {
    SLayer& l = AddLayer(p);
    // The move covers almost all of its distance by frame 6, e.g. -3000 to -100, then creeps the
    // last stretch to 0 by frame 149.
    Keys(Move(l).x, {L(0, from), L(6, near).At(6.04054), L(149, 0).At(149.00001)});
    AfterImage(l).blurOpacity.value = 95;
}

void FrameInFromLeft(SLayerList& p) { // 1
    FrameInSideways(p, -3000, 200);
}

void FrameInFromRight(SLayerList& p) { // 2
    FrameInSideways(p, 3000, -200);
}

void FrameInFromLeftAfterImage(SLayerList& p) { // 3
    AfterImageSideways(p, -3000, -100);
}

void FrameInFromRightAfterImage(SLayerList& p) { // 4
    AfterImageSideways(p, 3000, 100);
}

void FrameInFromLeftBrake(SLayerList& p) { // 5
    // Brake receives the layer FrameInSideways returned; its rotation centre is 960 here and -960
    // for the right-hand version.
    Brake(FrameInSideways(p, -3000, 200), 960);
}

void FrameInFromRightBrake(SLayerList& p) { // 6
    Brake(FrameInSideways(p, 3000, -200), -960);
}

void FrameInFromLeftAndRight(SLayerList& p) { // 7
    // Two layers; the one from the left is first in the list, so it is drawn on top.
    FrameInSideways(p, -3000, 200);
    FrameInSideways(p, 3000, -200);
}

void FrameInFromBottom(SLayerList& p) { // 8
    SLayer& l = AddLayer(p);
    // The vertical counterpart of FrameInSideways: Y from 1000 past -100 at frame 6 to 0 at frame
    // 9, with the blur on Y instead of X.
    Keys(Move(l).y, {B(0, 1000), B(6, -100), L(9, 0)});
    CEffectBlurAverage& blur = Blur(l);
    blur.x.value = 0;
    Keys(blur.y, {B(6, 100), L(9, 0)});
    AfterImage(l).blurOpacity.value = 70;
}

void FrameInFromFourDirections(SLayerList& p) { // 9
    const struct {
        double a, b;
    } corners[] = {{-1000, -1000}, {-1000, 1000}, {1000, 1000}, {1000, -1000}};
    bool first = true;
    for (const auto& c : corners) {
        // Only the first of the four layers gets reservedFlag set; the other three are added with
        // it cleared.
        SLayer& l = AddLayer(p, first);
        CEffectMove& move = Move(l);
        // Each layer starts at the corner given by its pair and reaches the centre in a straight
        // line by frame 10.
        Keys(move.x, {L(0, c.a), L(10, 0).At(10.000001)});
        Keys(move.y, {L(0, c.b), L(10, 0).At(10.000001)});
        AfterImage(l);
        first = false;
    }
}

void FrameInFromBottomAfterImage(SLayerList& p) { // 10
    SLayer& l = AddLayer(p);
    CEffectResize& resize = Resize(l);
    // The same scale keys go to both axes: 80, dipping to 75 at frame 7, then 90 and 100 by frame
    // 23.
    KeysEach(resize.x, resize.y, {B(0, 80), B(7, 75), B(15, 90), B(23, 100)});
    Keys(Move(l).y, {B(0, 500), B(15, -100), B(23, 0)});
    AfterImage(l).blurOpacity.value = 80;
}

// A narrow inverted mask with soft edges over a shine, the mask tilted by the caller.
CEffectMask& GlowSlit(SLayer& l) {
    // Shine comes before the mask in the chain, so the mask is applied to the shined image.
    Shine(l);
    CEffectMask& mask = Mask(l);
    mask.inverse.value = 1;
    mask.edgeBlur.value = 80;
    mask.sizeX.value = 10;
    mask.sizeY.value = 200;
    return mask;
}

void Glow1(SLayerList& p) { // 12
    CEffectMask& mask = GlowSlit(AddLayer(p));
    Keys(mask.positionX, {L(0, -2000), L(30, 2000).At(30.681818)});
    mask.rotate.value = -45;
    // A second layer with no effects and reservedFlag cleared, below the glow layer.
    AddLayer(p, false);
}

void Glow2(SLayerList& p) { // 13
    CEffectMask& mask = GlowSlit(AddLayer(p));
    Keys(mask.rotate, {L(0, -90), L(90, 90)});
    AddLayer(p, false);
}

void WipeGlow(SLayerList& p) { // 14
    SLayer& l = AddLayer(p);
    // Brightness holds at 60 to frame 30 and fades to 0 by 49, while the mask moves right until
    // frame 54.
    Keys(Shine(l).brightness, {L(0, 60), B(30, 60), L(49, 0)});
    CEffectMask& mask = Mask(l);
    Keys(mask.positionX, {L(0, 0), L(54, 2000)});
    mask.sizeX.value = 100;
    mask.sizeY.value = 100;
}

void FadeInWave1(SLayerList& p) { // 16
    SLayer& l = AddLayer(p);
    CEffectWave& wave = Wave(l);
    Keys(wave.amplitude, {B(0, 100), L(15, 0)});
    Keys(wave.phase, {B(0, 0), L(15, 100)});
    Keys(wave.gradient, {L(0, 45), L(15, 0)});
    wave.gradientCenter.value = 80;
    Keys(Opacity(l).opacity, {L(0, 0), L(15, 100)});
}

void FadeInWave2(SLayerList& p) { // 17
    SLayer& l = AddLayer(p);
    CEffectBlurAverage& blur = Blur(l);
    blur.x.value = 0;
    Keys(blur.y, {L(0, 100), L(15, 0)});
    CEffectWave& wave = Wave(l);
    Keys(wave.amplitude, {L(0, 70), L(15, 0)});
    Keys(wave.phase, {L(0, 0), L(15, 70)});
}

void WaveOnly(SLayerList& p) { // 18
    SLayer& l = AddLayer(p);
    CEffectWave& wave = Wave(l);
    wave.amplitude.value = 25;
    Keys(wave.phase, {L(0, 0), L(148, 1000)});
}

void GlowWave(SLayerList& p) { // 19
    SLayer& l = AddLayer(p);
    Keys(Shine(l).brightness, {L(0, 60), L(10, 0)});
    Keys(Opacity(l).opacity, {L(0, 0), L(10, 100)});
    CEffectWave& wave = Wave(l);
    wave.amplitude.value = 2;
    wave.waveLength.value = 30;
    // A faint wave (amplitude 2, wave length 30) keeps running through frame 149, long after the
    // glow and fade-in end at frame 10.
    Keys(wave.phase, {L(0, 0), L(149, 3000)});
}

void FrameInFromLeftRotate(SLayerList& p) { // 21
    SLayer& l = AddLayer(p);
    // Z swings between -20 and 20 every three frames up to frame 12, then turns to 360 by frame 17
    // as the move ends.
    Keys(Rotate3D(l).rotateZ, {L(0, -20), L(3, 20), L(6, -20), L(9, 20), L(12, -20), L(17, 360)});
    Keys(Move(l).x, {L(0, -2000), L(17, 0)});
    AfterImage(l).blurOpacity.value = 70;
}

void FrameInFromBottomRotate1(SLayerList& p) { // 22
    SLayer& l = AddLayer(p);
    Keys(Rotate3D(l).rotateY, {L(0, -1000), L(12, 0)});
    Keys(Move(l).y, {L(0, 500), L(12, 0)});
    AfterImage(l).blurOpacity.value = 70;
}

void FrameInFromBottomRotate2(SLayerList& p) { // 23
    SLayer& l = AddLayer(p);
    // Y turns from 1000 to 20 during the 17-frame climb and eases to 0 only at frame 149.
    Keys(Rotate3D(l).rotateY, {L(0, 1000), L(17, 20), L(149, 0)});
    Keys(Move(l).y, {L(0, 1000), L(17, 0)});
    AfterImage(l).blurOpacity.value = 90;
}

// Spins in about Z while shrinking from three times its size, half transparent until 14.
void ZRotateAfterImage(SLayerList& p, std::int32_t centerY, std::initializer_list<SKey> size) {
    SLayer& l = AddLayer(p);
    CEffectRotate& rotate = Rotate3D(l);
    Keys(rotate.rotateZ, {L(0, 850), L(15, 0)});
    rotate.viewPoint.value = 100;
    rotate.centerY.value = centerY;
    CEffectResize& resize = Resize(l);
    KeysEach(resize.x, resize.y, size);
    AfterImage(l).blurOpacity.value = 90;
    // Opacity holds at 50 through frame 14 and jumps to 100 in a single frame.
    Keys(Opacity(l).opacity, {L(0, 50), L(14, 50), L(15, 100)});
}

void ZAxisRotateAfterImage1(SLayerList& p) { // 24
    ZRotateAfterImage(p, 0, {L(0, 300), L(15, 100), L(120, 110)});
}

void ZAxisRotateAfterImage2(SLayerList& p) { // 25
    ZRotateAfterImage(p, 250, {L(0, 300), L(15, 100)});
}

void RotateExpand(SLayerList& p) { // 26
    SLayer& l = AddLayer(p);
    CEffectResize& resize = Resize(l);
    KeysEach(resize.x, resize.y, {L(0, 20), L(24, 100)});
    CEffectRotate& rotate = Rotate3D(l);
    Keys(rotate.centerX, {L(0, 0), L(24, 0)});
    Keys(rotate.centerY, {L(0, 0), L(24, 0)});
    Keys(rotate.rotateY, {L(0, 80), L(24, 360)});
    Keys(rotate.rotateZ, {L(0, -80), L(24, -360)});
    CEffectMove& move = Move(l);
    Keys(move.x, {L(0, 500), L(24, 0)});
    Keys(move.y, {L(0, -500), L(24, 0)});
    AfterImage(l).blurOpacity.value = 75;
}

void XAxisRotateGlow(SLayerList& p) { // 27
    SLayer& l = AddLayer(p);
    CEffectShiningText& shine = Shine(l);
    shine.threshold.value = 50;
    Keys(shine.brightness, {L(0, 70), L(22, 0)});
    CEffectRotate& rotate = Rotate3D(l);
    rotate.centerY.value = 250;
    Keys(rotate.rotateX, {L(0, 90), L(15, -360)});
    Keys(Opacity(l).opacity, {L(0, 0), L(15, 100)});
}

void YAxisRotateGlow(SLayerList& p) { // 28
    SLayer& l = AddLayer(p);
    // The glow keys cover only frames 18 to 21, the end of the climb and of the 720 degree turn.
    Keys(Shine(l).brightness, {L(18, 60), L(21, 0)});
    Keys(Move(l).y, {L(0, 500), L(21, 0)});
    Keys(Rotate3D(l).rotateY, {L(0, 0), L(21, 720)});
}

void ReduceRotateAfterImage(SLayerList& p) { // 29
    SLayer& top = AddLayer(p);
    Move(top).y.value = -250;
    CEffectResize& shrink = Resize(top);
    KeysEach(shrink.x, shrink.y, {L(0, 300), L(10, 25)});
    AfterImage(top).blurOpacity.value = 90;
    // Fully opaque through frame 9, then fading out by frame 29 while the second layer grows in.
    Keys(Opacity(top).opacity, {L(0, 100), L(9, 100), L(29, 0)});

    SLayer& bottom = AddLayer(p, false);
    CEffectResize& grow = Resize(bottom);
    // Its scale keys start at frame 6 and reach 100 at 21, where the Z spin also ends.
    KeysEach(grow.x, grow.y, {L(6, 0), L(21, 100)});
    CEffectRotate& rotate = Rotate3D(bottom);
    rotate.centerY.value = 250;
    Keys(rotate.rotateZ, {L(0, -1000), L(21, 0)});
    AfterImage(bottom).blurOpacity.value = 90;
}

void ReduceGlow(SLayerList& p) { // 31
    SLayer& l = AddLayer(p);
    // Two keys lie before frame 0, where ValueAt never samples since it counts negative times as
    // 0.
    Keys(Shine(l).brightness, {L(-5, 60), L(-2, 60), L(0, 60), L(28, 0)});
    CEffectResize& resize = Resize(l);
    KeysEach(resize.x, resize.y, {L(0, 200), L(10, 100)});
    MotionBlur(l);
}

void ExpandGlow(SLayerList& p) { // 32
    SLayer& l = AddLayer(p);
    Keys(Shine(l).brightness, {L(0, 60), L(18, 60), L(25, 0)});
    CEffectResize& resize = Resize(l);
    KeysEach(resize.x, resize.y, {L(0, 0), L(10, 100)});
    MotionBlur(l);
}

void ExpandGlowAfterImage(SLayerList& p) { // 33
    // Here the first layer, drawn on top, is the one added with reservedFlag cleared.
    SLayer& top = AddLayer(p, false);
    CEffectResize& flash = Resize(top);
    KeysEach(flash.x, flash.y, {L(7, 70), B(10, 100), L(21, 150)});
    CEffectShiningText& shine = Shine(top);
    shine.threshold.value = 50;
    shine.brightness.value = 80;
    // Invisible until frame 6, half opaque from 7 to 11, then fading out by frame 21 as the flash
    // scales to 150.
    Keys(Opacity(top).opacity, {L(0, 0), L(6, 0), L(7, 50), B(11, 50), L(21, 0)});
    AfterImage(top).blurOpacity.value = 70;

    SLayer& bottom = AddLayer(p);
    CEffectResize& grow = Resize(bottom);
    KeysEach(grow.x, grow.y, {L(0, 0), L(10, 100)});
    MotionBlur(bottom);
}

void AfterImageGlowReduction(SLayerList& p) { // 34
    SLayer& l = AddLayer(p);
    CEffectResize& resize = Resize(l);
    Keys(resize.x, {B(0, 150), B(10, 100)});
    // X starts wide at 150 and Y squashed at 10; both reach 100 by frame 10.
    Keys(resize.y, {B(0, 10), B(10, 100)});
    Keys(Shine(l).brightness, {L(0, 60), L(9, 60), L(10, 0)});
    AfterImage(l).blurOpacity.value = 90;
}

void ExpandRotate(SLayerList& p) { // 35
    SLayer& l = AddLayer(p);
    CEffectResize& resize = Resize(l);
    KeysEach(resize.x, resize.y, {L(0, 70), L(120, 100)});
    Keys(Rotate3D(l).rotateZ, {L(0, -10), L(120, 10)});
    AfterImage(l).blurOpacity.value = 90;
}

void ShakeExpand(SLayerList& p) { // 36
    SLayer& l = AddLayer(p);
    CEffectResize& resize = Resize(l);
    KeysEach(resize.x, resize.y, {L(5, 20).At(5.882353), L(20, 100).At(20.000001)});
    Keys(Rotate3D(l).rotateY,
         {L(5, 0).At(5.882353), L(8, -30).At(8.235294), L(10, 30).At(10.588236),
          L(12, -30).At(12.941177), L(15, 30).At(15.294118), L(17, -30).At(17.647059),
          L(20, 0).At(20.000001)});
}

void ReduceBlur(SLayerList& p) { // 37
    SLayer& l = AddLayer(p);
    CEffectBlurAverage& blur = Blur(l);
    // A single key makes blur.x keyed with 0 at frame 10; resize.y below is likewise one key, at
    // 100.
    Keys(blur.x, {L(10, 0)});
    Keys(blur.y, {L(0, 200), L(10, 0)});
    CEffectResize& resize = Resize(l);
    Keys(resize.x, {L(0, 400), L(10, 100)});
    Keys(resize.y, {L(10, 100)});
}

void Trail1(SLayerList& p) { // 39
    // One trail layer with reservedFlag cleared and only static values; nothing here is keyed, so
    // a length change leaves it as it is.
    CEffectTrail& trail = Trail(AddLayer(p, false));
    trail.g.value = 127;
    trail.b.value = 40;
    trail.lengthY.value = -80;
    trail.density.value = 60;
    trail.sizeX.value = 10;
}

void Trail2(SLayerList& p) { // 40
    CEffectTrail& trail = Trail(AddLayer(p, false));
    trail.r.value = 0;
    trail.lengthX.value = 120;
    trail.lengthY.value = 100;
    trail.speed.value = 6;
    trail.density.value = 15;
    trail.sizeX.value = 2;
}

void AfterImageTransform1(SLayerList& p) { // 42
    SLayer& l = AddLayer(p);
    // The move overshoots to 100 by frame 15 and settles at 0 only at frame 360, far beyond the
    // other presets' ends.
    Keys(Move(l).y, {L(0, -300), L(15, 100), L(360, 0)});
    CEffectResize& resize = Resize(l);
    Keys(resize.x, {L(0, 80), L(15, 70), L(360, 100)});
    Keys(resize.y, {L(0, 150), L(15, 120), L(360, 100)});
    AfterImage(l).blurOpacity.value = 90;
}

void AfterImageTransform2(SLayerList& p) { // 43
    SLayer& l = AddLayer(p);
    Keys(Move(l).y, {B(0, -500), B(10, 0)});
    CEffectResize& resize = Resize(l);
    Keys(resize.x, {B(0, 0), B(10, 80), B(15, 100)});
    Keys(resize.y, {B(0, 200), B(10, 150), B(15, 100)});
    AfterImage(l);
}

void FadeInBlur(SLayerList& p) { // 45
    CEffectBlurAverage& blur = Blur(AddLayer(p));
    blur.x.value = 0;
    Keys(blur.y, {L(0, 200), L(25, 0)});
}

void Bound1(SLayerList& p) { // 46
    SLayer& l = AddLayer(p);
    CEffectResize& resize = Resize(l);
    Keys(resize.x, {B(0, 50), B(4, 120).At(4.846154), B(9, 70).At(9.692308),
                    B(14, 110).At(14.538462), B(18, 100).At(18.00000017881393)});
    Keys(resize.y, {B(0, 200), B(4, 50).At(4.846154), B(9, 150).At(9.692308),
                    B(14, 80).At(14.538462), B(18, 100).At(18.00000017881393)});
    AfterImage(l).blurOpacity.value = 60;
}

void Bound2(SLayerList& p) { // 47
    // The positions kept for rescaling lag behind the frames; both are stored as they are.
    Keys(Resize(AddLayer(p)).x, {B(0, 0), B(6, 150).At(4.674782), B(11, 75).At(10.226086),
                                 B(14, 110).At(13.147825), B(16, 100).At(14.608695)});
}

void Bound3(SLayerList& p) { // 48
    SLayer& l = AddLayer(p);
    CEffectResize& resize = Resize(l);
    KeysEach(resize.x, resize.y, {B(0, 0), B(9, 140), B(14, 80), B(19, 110), B(21, 100)});
    AfterImage(l).blurOpacity.value = 70;
}

void Shake(SLayerList& p) { // 49
    CEffectResize& resize = Resize(AddLayer(p));
    // 100 at frames 0, 4, 8, ..., 60 and 90 at frames 2, 6, ..., 58.
    for (std::int32_t frame = 0; frame <= 60; frame += 2) {
        // Each even frame from 0 to 60 adds the same key to x then y, 31 keys per axis; frame 6
        // gives 6 % 4 = 2, so 90.
        const SKey key = L(frame, frame % 4 == 0 ? 100 : 90);
        AddKey(resize.x, key);
        AddKey(resize.y, key);
    }
}

struct SPresetContent {
    std::int32_t id;
    void (*build)(SLayerList&);
};

// Ids are not contiguous, e.g. 11 and 15 have no row; each id appears once, so the first match is
// the only one.
constexpr SPresetContent kContent[] = {
    {1, FrameInFromLeft},
    {2, FrameInFromRight},
    {3, FrameInFromLeftAfterImage},
    {4, FrameInFromRightAfterImage},
    {5, FrameInFromLeftBrake},
    {6, FrameInFromRightBrake},
    {7, FrameInFromLeftAndRight},
    {8, FrameInFromBottom},
    {9, FrameInFromFourDirections},
    {10, FrameInFromBottomAfterImage},
    {12, Glow1},
    {13, Glow2},
    {14, WipeGlow},
    {16, FadeInWave1},
    {17, FadeInWave2},
    {18, WaveOnly},
    {19, GlowWave},
    {21, FrameInFromLeftRotate},
    {22, FrameInFromBottomRotate1},
    {23, FrameInFromBottomRotate2},
    {24, ZAxisRotateAfterImage1},
    {25, ZAxisRotateAfterImage2},
    {26, RotateExpand},
    {27, XAxisRotateGlow},
    {28, YAxisRotateGlow},
    {29, ReduceRotateAfterImage},
    {31, ReduceGlow},
    {32, ExpandGlow},
    {33, ExpandGlowAfterImage},
    {34, AfterImageGlowReduction},
    {35, ExpandRotate},
    {36, ShakeExpand},
    {37, ReduceBlur},
    {39, Trail1},
    {40, Trail2},
    {42, AfterImageTransform1},
    {43, AfterImageTransform2},
    {45, FadeInBlur},
    {46, Bound1},
    {47, Bound2},
    {48, Bound3},
    {49, Shake},
};
} // namespace

// Runs the first row whose id matches and returns true; an id with no row returns false and leaves
// layers untouched. Content is appended, so layers already in the list stay ahead of the preset's.
bool BuildPresetLayers(std::int32_t id, SLayerList& layers) {
    for (const SPresetContent& content : kContent) {
        if (content.id == id) {
            content.build(layers);
            return true;
        }
    }
    return false;
}
