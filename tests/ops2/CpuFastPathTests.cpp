// The CPU fast paths of Mask, Wave, Trail and Shine against the generic per-pixel row loops: the
// same bytes, on title-like random images of odd sizes, in every FieldMode, over settings that
// take the shortcuts and settings that leave them.
#include "OpsTestSupport.h"

#include "effect/common/CpuFastPaths.h"
#include "effect/mask/SubEffect_Mask.h"
#include "effect/shine/SubEffect_ShiningText.h"
#include "effect/trail/SubEffect_Trail.h"
#include "effect/wave/SubEffect_Wave.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using opstest::Case;
using opstest::Image;
using opstest::MakerOf;
using opstest::PassOf;
using opstest::Runner;

namespace {

// Restores the fast paths however a test ends.
struct FastPathsOff {
    // Turns the fast paths off for this object's lifetime. The destructor switches them on
    // unconditionally, so an ASSERT that leaves the scope early still re-enables them.
    FastPathsOff() { SetCpuFastPathsEnabled(false); }
    ~FastPathsOff() { SetCpuFastPathsEnabled(true); }
};

// Sources with large transparent areas, opaque blocks, a partly transparent band and noise.
Image SourceOf(int width, int height, unsigned seed) {
    Image image = opstest::RandomTitle(width, height, seed);
    // Every third seed replaces the picture with one opaque block in the lower half, strictly
    // between a third and half of the width. At 1 x 1 or 2 x 7 no column qualifies (for width 2, x
    // > 0 and x < 1), so the whole image is transparent.
    if (seed % 3 == 0) // a mostly empty image: one small opaque block
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.At(x, y) = (x > width / 3 && x < width / 2 && y > height / 2)
                                     ? opstest::Premultiplied(200, 90, 160, 255)
                                     : TransparentYuva();
    return image;
}

// For each case, five sizes and three field modes, renders the same source twice: once with the
// fast paths on and once with them off. Each render uses a new operation from c.make(), so no
// state carries over, and the two results are compared row by row.
void ExpectFastEqualsGeneric(const std::vector<Case>& cases) {
    gputest::LogFolder log;
    Runner cpu(false);
    const struct { int width, height; } sizes[] = {{37, 23}, {1, 1}, {2, 7}, {300, 41}, {77, 130}};
    unsigned seed = 11;
    for (const Case& c : cases)
        for (const auto& size : sizes)
            for (int mode : {0, 1, 2}) {
                const Image src = SourceOf(size.width, size.height, seed++);
                // seed was bumped on the line above, so the first source uses seed 11 and its pass
                // frame is 12 % 17 = 12. The frame number changes with every render.
                const FrameParam fp = PassOf(mode, static_cast<int>(seed % 17));
                Image fast, generic;
                auto a = c.make();
                ASSERT_TRUE(cpu.Render(*a, src, fp, &fast)) << c.name;
                {
                    // The scope ends FastPathsOff before the next iteration, whose fast render
                    // must run with the fast paths on again.
                    FastPathsOff off;
                    auto b = c.make();
                    ASSERT_TRUE(cpu.Render(*b, src, fp, &generic)) << c.name;
                }
                // Rows outside the pass's field view are left as they were (garbage): compare
                // the view's rows.
                for (int y = 0; y < src.height; ++y) {
                    if (!opstest::InView(y, mode, src.height))
                        continue;
                    for (int x = 0; x < src.width; ++x)
                        ASSERT_TRUE(opstest::Same(fast.At(x, y), generic.At(x, y)))
                            << c.name << " " << size.width << "x" << size.height << " mode " << mode
                            << " at " << x << "," << y;
                }
            }
}
} // namespace

TEST(FastRows, TrailMatchesTheGenericRows) {
    const float inf = std::numeric_limits<float>::infinity();
    // Cases cover negative lengths, content colour, lengths of 2000 and 500 beyond every size,
    // zero length, an infinite length and an undefined speed.
    ExpectFastEqualsGeneric({
        {"defaults", MakerOf<CSubEffect_Trail, CEffectTrail>([](CEffectTrail&) {})},
        {"short up-left, dense", MakerOf<CSubEffect_Trail, CEffectTrail>([](CEffectTrail& e) {
             e.lengthX.value = -9.f;
             e.lengthY.value = -23.f;
             e.density.value = 100.f;
             e.opacity.value = 100.f;
             e.sizeX.value = 3.f;
         })},
        {"content colour", MakerOf<CSubEffect_Trail, CEffectTrail>([](CEffectTrail& e) {
             e.specifyRgb.value = 0;
             e.lengthX.value = 31.f;
             e.lengthY.value = -4.f;
             e.speed.value = 7.5f;
         })},
        {"longest search", MakerOf<CSubEffect_Trail, CEffectTrail>([](CEffectTrail& e) {
             e.lengthX.value = 2000.f;
             e.lengthY.value = 500.f;
             e.density.value = 90.f;
         })},
        {"no length", MakerOf<CSubEffect_Trail, CEffectTrail>([](CEffectTrail& e) {
             e.lengthX.value = 0.f;
             e.lengthY.value = 0.f;
             e.specifyRgb.value = 0;
         })},
        {"infinite length", MakerOf<CSubEffect_Trail, CEffectTrail>([inf](CEffectTrail& e) {
             e.lengthX.value = inf;
             e.lengthY.value = 3.f;
         })},
        {"undefined speed", MakerOf<CSubEffect_Trail, CEffectTrail>([](CEffectTrail& e) {
             e.speed.value = std::numeric_limits<float>::quiet_NaN();
         })},
    });
}

TEST(FastRows, WaveMatchesTheGenericRows) {
    const auto wave = [](int amplitude, int waveLength, int phase, float gradient, float center) {
        // Captures by value, so each maker keeps its settings after the wave lambda returns.
        return MakerOf<CSubEffect_Wave, CEffectWave>([=](CEffectWave& e) {
            e.amplitude.value = amplitude;
            e.waveLength.value = waveLength;
            e.phase.value = phase;
            e.gradient.value = gradient;
            e.gradientCenter.value = center;
        });
    };
    // Cases include a wave length of 0, an amplitude of 1000 against images at most 130 rows tall,
    // a gradient of 180 and an undefined centre.
    ExpectFastEqualsGeneric({
        {"defaults", MakerOf<CSubEffect_Wave, CEffectWave>([](CEffectWave&) {})},
        {"short waves", wave(7, 13, 25, 0.f, 50.f)},
        {"taller than the image", wave(1000, 3, 0, 0.f, 10.f)},
        {"no wave length", wave(20, 0, 5, 0.f, 50.f)},
        {"sheared", wave(5, 40, 3, 17.f, 30.f)},
        {"half turn", wave(5, 40, 3, 180.f, 50.f)},
        {"undefined centre", wave(5, 40, 3, 0.f, std::numeric_limits<float>::quiet_NaN())},
    });
}

TEST(FastRows, MaskMatchesTheGenericRows) {
    const auto mask = [](float sizeX, float sizeY, int inverse, int edgeBlur, int posX, int posY,
                         float rotate) {
        return MakerOf<CSubEffect_Mask, CEffectMask>([=](CEffectMask& e) {
            e.sizeX.value = sizeX;
            e.sizeY.value = sizeY;
            e.inverse.value = inverse;
            e.edgeBlur.value = edgeBlur;
            e.positionX.value = posX;
            e.positionY.value = posY;
            e.rotate.value = rotate;
        });
    };
    // 1 << 25 is 33554432, above 2^24, the point beyond which a float no longer holds every
    // integer. The "beyond exact counts" case therefore uses an edge blur that floats cannot count
    // exactly.
    ExpectFastEqualsGeneric({
        {"defaults", MakerOf<CSubEffect_Mask, CEffectMask>([](CEffectMask&) {})},
        {"rotated, off centre", mask(40.f, 70.f, 0, 7, 5, -3, 33.f)},
        {"inverse, steep", mask(60.f, 30.f, 1, 3, -4, 2, -100.f)},
        {"hard edge", mask(50.f, 50.f, 0, 0, 0, 0, 10.f)},
        {"radius beyond the image", mask(30.f, 80.f, 1, 200, 1, 1, 90.f)},
        {"radius beyond exact counts", mask(30.f, 60.f, 0, 1 << 25, 2, 0, 5.f)},
        {"empty rectangle", mask(0.f, 0.f, 1, 4, 0, 0, 0.f)},
        {"whole image", mask(200.f, 200.f, 0, 2, 0, 0, 45.f)},
        {"far away", mask(50.f, 50.f, 0, 5, 10000, -10000, 0.f)},
        {"undefined angle", mask(50.f, 50.f, 1, 5, 0, 0, std::numeric_limits<float>::quiet_NaN())},
    });
}

// The identities the fast paths rest on, over every byte: a normalised byte scaled back rounds
// to itself, and so does the mask's fade by exactly 1.
TEST(FastRows, ByteIdentitiesHold) {
    for (int b = 0; b < 256; ++b) {
        // Checked for all 256 bytes because b / 255 is not exact in float. What must hold is that
        // ByteOfUnit still returns b.
        const float unit = static_cast<float>(b) / 255.f;
        EXPECT_EQ(ByteOfUnit(unit), b);
        const float black = 16.f / 255.f;
        const float neutral = 128.f / 255.f;
        // The factor 1.f is written out so the full fade expression about black, about neutral and
        // about zero is tested, including its clamp. Subtracting and re-adding the centre may
        // shift the float slightly, yet each must round back to b.
        EXPECT_EQ(ByteOfUnit(ClampFloat_0to1((unit - black) * 1.f + black)), b);
        EXPECT_EQ(ByteOfUnit(ClampFloat_0to1((unit - neutral) * 1.f + neutral)), b);
        EXPECT_EQ(ByteOfUnit(ClampFloat_0to1(unit * 1.f)), b);
    }
}

TEST(FastRows, ShineMatchesTheGenericRows) {
    const auto shine = [](int threshold, int radius, int r, int g, int b, float brightness) {
        return MakerOf<CSubEffect_ShiningText, CEffectShiningText>([=](CEffectShiningText& e) {
            e.threshold.value = threshold;
            e.radius.value = radius;
            e.r.value = r;
            e.g.value = g;
            e.b.value = b;
            e.brightness.value = brightness;
        });
    };
    // Cases cover a zero threshold, a zero radius, and undefined, negative and 1e30 brightness.
    // The hostile case adds colour settings outside 0 to 255 (100000, -7, 300) with a negative
    // threshold.
    ExpectFastEqualsGeneric({
        {"defaults",
         MakerOf<CSubEffect_ShiningText, CEffectShiningText>([](CEffectShiningText&) {})},
        {"weak, tinted", shine(90, 3, 255, 20, 60, 12.f)},
        {"strong, wide", shine(0, 40, 10, 200, 255, 100.f)},
        {"no glow", shine(30, 0, 128, 128, 128, 0.f)},
        {"undefined strength",
         shine(10, 5, 128, 128, 128, std::numeric_limits<float>::quiet_NaN())},
        {"faint, below a fifth", shine(20, 8, 40, 220, 90, 15.f)},
        {"over-strong", shine(20, 8, 255, 255, 0, 180.f)},
        {"negative strength", shine(20, 8, 0, 0, 255, -40.f)},
        {"hostile values", shine(-5, 12, 100000, -7, 300, 1e30f)},
    });
}
