// Trail on the CPU path: the hash, the colour conversion, the pass record and drift, the cases
// that leave only the source, repeatability, undefined inputs, casts and failure messages.
#include "OpsTestSupport.h"

#include "effect/trail/SubEffect_Trail.h"
#include "model/EffectMask.h"

#include <cmath>
#include <limits>
#include <memory>

using opstest::Image;
using opstest::PassOf;
using opstest::Runner;

namespace {
// Settings for one Trail effect; each test starts from these defaults and changes only what it
// checks, and TrailOf copies every field into the effect.
struct TrailSettings {
    // With 1 the particles take the r, g, b colour; with 0 the pass record carries
    // kTrailContentColor instead, as ColourAndPassRecord checks.
    int specifyRgb = 1;
    int r = 255, g = 255, b = 255;
    // Opacity is a percentage: the default 50 becomes 128 in the pass record.
    float opacity = 50.f, lengthX = 80.f, lengthY = 80.f, speed = 4.f, density = 40.f;
    float sizeX = 1.f, sizeY = 2.f;
};

// SetUnsetToDefaults runs first so that every parameter not set here still has a value; a failed
// Cast is reported, but the op is still returned so the calling test goes on.
std::unique_ptr<CSubEffect_Trail> TrailOf(const TrailSettings& s) {
    CEffectTrail effect;
    effect.SetUnsetToDefaults();
    effect.specifyRgb.value = s.specifyRgb;
    effect.r.value = s.r;
    effect.g.value = s.g;
    effect.b.value = s.b;
    effect.opacity.value = s.opacity;
    effect.lengthX.value = s.lengthX;
    effect.lengthY.value = s.lengthY;
    effect.speed.value = s.speed;
    effect.density.value = s.density;
    effect.sizeX.value = s.sizeX;
    effect.sizeY.value = s.sizeY;
    auto op = std::make_unique<CSubEffect_Trail>();
    EXPECT_TRUE(op->Cast(&effect));
    return op;
}

// An opaque block in the middle of a transparent image: something to trail from.
Image Block(int w, int h) {
    // Rows h / 3 to 2h / 3 and columns w / 3 to 2w / 3, end exclusive: for 90 x 60 the block
    // covers x 30 to 59 and y 20 to 39.
    Image image(w, h);
    for (int y = h / 3; y < 2 * h / 3; ++y)
        for (int x = w / 3; x < 2 * w / 3; ++x)
            image.At(x, y) = opstest::Premultiplied(200, 90, 160, 255);
    return image;
}
} // namespace

// EXPECT_EQ compares the floats exactly, so any change to the hash arithmetic or its conversion to
// float fails here; (-1, -1) and (2147483647, 2147483647) are expected to give the same value.
TEST(Trail, NoiseIsTheFixedHash) {
    struct Case {
        int x, y;
        float expected;
    } const cases[] = {{0, 0, 0.3591045141220093f},
                       {1, 0, 0.3868134617805481f},
                       {0, 1, 0.04974384233355522f},
                       {-1, -1, 0.73297119140625f},
                       {123456, -98765, 0.5844969153404236f}, // wraps in 32 bits
                       {2147483647, 2147483647, 0.73297119140625f}};
    for (const Case& c : cases)
        EXPECT_EQ(Noise2D(c.x, c.y), c.expected) << c.x << "," << c.y;
    // Cells of 2 x 3 pixels share their noise; negative coordinates floor.
    EXPECT_EQ(Noise2D_size(5, 8, 2.f, 3.f), Noise2D(2, 2));
    // -1 / 2 and -1 / 3 floor to -1, where truncation toward zero would give cell (0, 0).
    EXPECT_EQ(Noise2D_size(-1, -1, 2.f, 3.f), Noise2D(-1, -1));
}

// Luma runs from 16 for black to 236 for white. Tracing red gives (47 * 255 + 4080) / 255 = 63 for
// luma and (112 * 255 + 32640) / 255 = 240 for V.
TEST(Trail, ColourAndPassRecord) {
    int y, u, v;
    TrailColorOf(255, 255, 255, &y, &u, &v);
    EXPECT_EQ(y, 236);
    EXPECT_EQ(u, 128);
    EXPECT_EQ(v, 128);
    TrailColorOf(0, 0, 0, &y, &u, &v);
    EXPECT_EQ(y, 16);
    TrailColorOf(255, 0, 0, &y, &u, &v);
    EXPECT_EQ(y, (47 * 255 + 4080) / 255);
    EXPECT_EQ(v, (112 * 255 + 32640) / 255);
    TrailColorOf(std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::min(), &y, &u,
                 &v); // low 8 bits, no overflow
    // Only the range of the result is checked, not a value.
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 255);

    TrailSettings settings;
    settings.specifyRgb = 0;
    auto trail = TrailOf(settings);
    // Interlaced, even field first: the second field is half a frame later and one row on.
    FrameParam fp = PassOf(1, 10);
    fp.fps = 60;
    // Frame 10 as the second field gives time 5.25, which is half the progressive time of 10 plus
    // a quarter. rowScale 2 with rowOffset 1 maps field rows onto frame rows 1, 3, 5 and so on.
    const STrailParams second = trail->ParamsFor(fp);
    EXPECT_FLOAT_EQ(second.time, 10.5f / 2.f);
    EXPECT_EQ(second.rowOffset, 1.f);
    EXPECT_EQ(second.rowScale, 2.f);
    EXPECT_EQ(second.colorY, kTrailContentColor);
    EXPECT_EQ(second.opacity, 128);
    // fieldMode 0 selects the first field: time 5 and no row offset.
    fp.fieldMode = 0;
    const STrailParams first = trail->ParamsFor(fp);
    EXPECT_FLOAT_EQ(first.time, 5.f);
    EXPECT_EQ(first.rowOffset, 0.f);
    const STrailParams progressive = trail->ParamsFor(PassOf(2, 10));
    EXPECT_EQ(progressive.rowScale, 1.f);
    EXPECT_FLOAT_EQ(progressive.time, 10.f);

    // Drift: the fraction of the scrolled origin, two pixels back against the length's sign.
    float ox, oy;
    // Only a range is checked, because the fraction depends on time, speed and length; with
    // lengthY 0 the vertical offset is exactly 0.
    TrailDriftOffsets(progressive, &ox, &oy);
    EXPECT_GE(ox, -2.f);
    EXPECT_LT(ox, -1.f);
    STrailParams reversed = progressive;
    reversed.lengthX = -80.f;
    reversed.lengthY = 0.f;
    TrailDriftOffsets(reversed, &ox, &oy);
    EXPECT_GE(ox, 2.f);
    EXPECT_LT(ox, 3.f);
    EXPECT_EQ(oy, 0.f);
}

TEST(Trail, ScrolledCoordinatesSnapNearIntegers) {
    STrailParams p{};
    p.rowScale = 1.f;
    // 4.99 snaps to 5 but 4.98 stays, so the snapping window lies between those two distances from
    // the integer.
    EXPECT_EQ(CalcX_forNoise(4.99f, p), 5.f); // both lengths 0: no scroll
    EXPECT_EQ(CalcX_forNoise(4.98f, p), 4.98f);
    p.time = 2.f;
    p.speed = 3.f;
    p.lengthX = 10.f;
    p.lengthY = 30.f;
    // L = 20: x - 2 * 3 * 10 / 20 = x - 3; y * 1 - 2 * 3 * 30 / 20 = y - 9.
    EXPECT_EQ(CalcX_forNoise(7.f, p), 4.f);
    EXPECT_EQ(CalcY_forNoise(7.f, p), -2.f);
    p.rowScale = 2.f;
    p.rowOffset = 1.f;
    // 7 * 2 + 1 - 9 = 6: the row is scaled and offset before the scroll is subtracted.
    EXPECT_EQ(CalcY_forNoise(7.f, p), 6.f);
}

// Opacity 0, density 0 and both lengths 0 must each give back the source bit for bit under both
// colour modes, the last even with density and opacity at 100.
TEST(Trail, CasesThatLeaveOnlyTheSource) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = opstest::RandomTitle(47, 33, 21);
    Image out;
    for (int specify : {0, 1}) {
        TrailSettings none;
        none.specifyRgb = specify;
        none.opacity = 0.f;
        auto noOpacity = TrailOf(none);
        ASSERT_TRUE(cpu.Render(*noOpacity, src, PassOf(2, 7), &out));
        EXPECT_TRUE(opstest::SameImage(out, src)) << "opacity 0, specify " << specify;
        TrailSettings sparse;
        sparse.specifyRgb = specify;
        sparse.density = 0.f;
        auto noDensity = TrailOf(sparse);
        ASSERT_TRUE(cpu.Render(*noDensity, src, PassOf(2, 7), &out));
        EXPECT_TRUE(opstest::SameImage(out, src)) << "density 0, specify " << specify;
        TrailSettings flat;
        flat.specifyRgb = specify;
        flat.lengthX = 0.f;
        flat.lengthY = 0.f;
        flat.density = 100.f;
        flat.opacity = 100.f;
        auto noLength = TrailOf(flat);
        ASSERT_TRUE(cpu.Render(*noLength, src, PassOf(2, 7), &out));
        EXPECT_TRUE(opstest::SameImage(out, src)) << "no length, specify " << specify;
    }
    // Nothing to trail from: a transparent source stays transparent.
    TrailSettings dense;
    dense.density = 100.f;
    dense.opacity = 100.f;
    auto trail = TrailOf(dense);
    ASSERT_TRUE(cpu.Render(*trail, Image(47, 33), PassOf(2, 3), &out));
    EXPECT_TRUE(opstest::SameImage(out, Image(47, 33)));
}

// Two renders of frame 12 must match exactly, so the particles depend only on the settings and the
// frame.
TEST(Trail, ParticlesLieBehindTheContentAndRepeat) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = Block(90, 60);
    for (int specify : {0, 1}) {
        TrailSettings s;
        s.specifyRgb = specify;
        s.r = 0;
        s.g = 0;
        s.b = 255;
        s.lengthX = 20.f;
        s.lengthY = 10.f;
        s.density = 60.f;
        s.opacity = 100.f;
        auto trail = TrailOf(s);
        Image a, b;
        ASSERT_TRUE(cpu.Render(*trail, src, PassOf(2, 12), &a));
        ASSERT_TRUE(cpu.Render(*trail, src, PassOf(2, 12), &b));
        EXPECT_TRUE(opstest::SameImage(a, b));
        int particles = 0, wrongSide = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 90; ++x) {
                if (src.At(x, y).a == 255) {
                    // The content lies over its trail unchanged.
                    EXPECT_TRUE(opstest::Same(a.At(x, y), src.At(x, y)));
                } else if (a.At(x, y).a > 0) {
                    // The block starts at x 30 and y 20; a particle left of x 28 or above y 18
                    // counts as wrong, which leaves two pixels of slack.
                    ++particles;
                    // The trail points away from the length: right of and below the block.
                    wrongSide += x < 90 / 3 - 2 || y < 60 / 3 - 2;
                }
            }
        // Each colour mode needs at least 21 particle pixels and none on the wrong side.
        EXPECT_GT(particles, 20) << specify;
        EXPECT_EQ(wrongSide, 0) << specify;
        // Another instant moves the particles.
        Image later;
        // Frame 40 instead of 12 must change some pixel.
        ASSERT_TRUE(cpu.Render(*trail, src, PassOf(2, 40), &later));
        EXPECT_FALSE(opstest::SameImage(a, later));
    }
}

TEST(Trail, UndefinedValuesGiveDefinedResults) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = Block(31, 17);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each value goes into lengthX, speed and sizeX together; 3e38 is close to the float maximum,
    // so products with it overflow. Only success and an identical second render are required, not
    // a particular picture.
    for (float v : {nan, inf, -inf, 3e38f, 0.f}) {
        TrailSettings s;
        s.lengthX = v;
        s.speed = v;
        s.sizeX = v;
        s.density = 100.f;
        auto trail = TrailOf(s);
        Image a, b;
        ASSERT_TRUE(cpu.Render(*trail, src, PassOf(2, 5), &a));
        ASSERT_TRUE(cpu.Render(*trail, src, PassOf(2, 5), &b));
        EXPECT_TRUE(opstest::SameImage(a, b)) << v;
    }
    // A frame rate of 0 gives an unusable time, still a defined picture.
    TrailSettings s;
    auto trail = TrailOf(s);
    FrameParam fp = PassOf(2, 5);
    fp.fps = 0;
    Image out;
    // With fps 0 only success is required.
    ASSERT_TRUE(cpu.Render(*trail, src, fp, &out));
}

// The log must hold exactly these lines in this order, so any extra message from Cast or
// RenderOneFrame fails the test.
TEST(Trail, CastAndFailureMessages) {
    gputest::LogFolder log;
    CEffectMask mask;
    CSubEffect_Trail op;
    EXPECT_FALSE(op.Cast(&mask));
    int count = 0;
    EXPECT_TRUE(op.GetWorkBufCount(&count));
    EXPECT_EQ(count, 1);
    auto trail = TrailOf(TrailSettings{});
    // A block with a null data pointer and no stream: RenderOneFrame fails on the stream, as the
    // last two expected messages show.
    SImageBlock block{1, nullptr, 64, 4, 4};
    SImageBlock* work[1] = {&block};
    EXPECT_FALSE(trail->RenderOneFrame(&block, work, &block, nullptr, PassOf(2), false));
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Cast @Trail NG", "StreamK Not Valid",
                                                        "GetStrmK @Trail:ROneFrm NG"}));
}

// On the simulated device, the nth texture creation counted from the current call count fails, so
// earlier renders do not shift the target; 1 is the source bind and 2 the work bind.
TEST(Trail, TextureFailuresNameTheirStep) {
    gputest::LogFolder log;
    Runner gpu(true);
    auto* sim = static_cast<gpu::SimDevice*>(&gpu::Device());
    const Image src = Block(16, 8);
    struct Case {
        gpu::DeviceOp op;
        int nth;
        const char* message;
    } const cases[] = {
        {gpu::DeviceOp::kCreateTexture2D, 1, "Bind @Trail NG"},
        {gpu::DeviceOp::kCreateTexture2D, 2, "BindWork@Trail NG"},
    };
    Image out;
    for (const Case& c : cases) {
        auto trail = TrailOf(TrailSettings{});
        sim->InjectFault(c.op, sim->CallCount(c.op) + c.nth, gpu::kDeviceErrorInvalidValue);
        EXPECT_FALSE(gpu.Render(*trail, src, PassOf(2), &out)) << c.message;
        // ClearFaults keeps the fault from reaching the next case.
        sim->ClearFaults();
        EXPECT_TRUE(opstest::HasEnding(log, c.message)) << c.message;
    }
    // The source width and height appear in the function-level failure line.
    EXPECT_TRUE(log.Has("16 8 2 RByCuda @Trail:ROneFrm NG"));
    // Each of params1, params2 and params3 must appear inside some logged message.
    for (const char* line : {"params1", "params2", "params3"}) {
        bool found = false;
        for (const std::string& m : log.Messages())
            found = found || m.find(line) != std::string::npos;
        EXPECT_TRUE(found) << line;
    }
}
