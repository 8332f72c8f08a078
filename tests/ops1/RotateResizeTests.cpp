// 3D Rotate and Resize on the CPU path: identities, quarter turn and mirror, the degenerate view,
// borders of a shrunk image, and untrusted values.
#include "tests/ops1/Ops1TestSupport.h"

#include "effect/resize/SubEffect_Resize.h"
#include "effect/rotate/SubEffect_Rotate.h"
#include "model/EffectMove.h"

#include <limits>

using namespace ops1test;

namespace {
// Settings for one rotate render, brace-initialised in this field order. The angles are in
// degrees, so 90 and 180 give quarter and half turns.
struct RotateRun {
    float x = 0.f, y = 0.f, z = 0.f, viewPoint = 0.f;
    int centerX = 0, centerY = 0;
};

// Copies the run into a Rotate effect, casts it and renders one CPU-path frame. Because the
// ASSERTs are inside, a failure ends only this helper.
void RenderRotate(const RotateRun& run, Image& src, Image& dst, const FrameParam& fp = Pass()) {
    CEffectRotate effect;
    effect.rotateX.value = run.x;
    effect.rotateY.value = run.y;
    effect.rotateZ.value = run.z;
    effect.viewPoint.value = run.viewPoint;
    effect.centerX.value = run.centerX;
    effect.centerY.value = run.centerY;
    CSubEffect_Rotate op;
    ASSERT_TRUE(op.Cast(&effect));
    ASSERT_TRUE(op.RenderOneFrame(dst.Block(), nullptr, src.Block(), nullptr, fp, true));
}

void RenderResize(float x, float y, Image& src, Image& dst, const FrameParam& fp = Pass()) {
    CEffectResize effect;
    effect.x.value = x;
    effect.y.value = y;
    CSubEffect_Resize op;
    ASSERT_TRUE(op.Cast(&effect));
    ASSERT_TRUE(op.RenderOneFrame(dst.Block(), nullptr, src.Block(), nullptr, fp, true));
}

bool AllTransparent(Image& image) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (!Same(image.At(x, y), TransparentYuva()))
                return false;
    return true;
}

// Allows one step per channel, for the tests that compare resampled pixels of a turned image.
bool Near(SYuva p, SYuva q) {
    return std::abs(p.y - q.y) <= 1 && std::abs(p.u - q.u) <= 1 && std::abs(p.v - q.v) <= 1 &&
           std::abs(p.a - q.a) <= 1;
}
} // namespace

TEST(Rotate, NoAngleReproducesTheSourceAtAnyViewPoint) {
    std::mt19937 random(20);
    // The 1920 x 4 image is very wide and flat. With no angle the output must match byte for byte,
    // whatever the view point and the centre offset (3, -2).
    for (const auto& [w, h] : {std::pair{16, 9}, {33, 21}, {1920, 4}}) {
        Image src(w, h), dst(w, h);
        src.FillRandom(random);
        for (float viewPoint : {0.f, 50.f, 100.f}) {
            RenderRotate({0.f, 0.f, 0.f, viewPoint, 3, -2}, src, dst);
            ASSERT_TRUE(dst.SameAs(src)) << w << "x" << h << " " << viewPoint;
        }
    }
}

TEST(Rotate, QuarterTurnAboutTheCentre) {
    std::mt19937 random(21);
    Image src(8, 8), dst(8, 8);
    src.FillRandom(random);
    RenderRotate({0.f, 0.f, 90.f, 0.f}, src, dst);
    // Destination (x, y) shows source (y, 8 - x); column 0 falls (about) on the edge.
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x)
            EXPECT_TRUE(Near(dst.At(x, y), src.At(y, 8 - x))) << x << "," << y;
}

TEST(Rotate, HalfTurnAboutYMirrorsLeftToRight) {
    std::mt19937 random(22);
    Image src(10, 6), dst(10, 6);
    src.FillRandom(random);
    RenderRotate({0.f, 180.f, 0.f, 0.f}, src, dst);
    // Mirroring a 10-wide image maps destination x to source 10 - x. Column 0 would read column
    // 10, outside the image, so it is skipped.
    for (int y = 0; y < 6; ++y)
        for (int x = 1; x < 10; ++x)
            EXPECT_TRUE(Near(dst.At(x, y), src.At(10 - x, y))) << x << "," << y;
}

TEST(Rotate, DegenerateViewRendersNothing) {
    // Corners that collapse into one point cannot be solved; the fallback square can.
    SProjectedCorners collapsed{{5.f, 5.f, 5.f, 5.f}, {5.f, 5.f, 5.f, 5.f}};
    // The collapsed corners give four equal x and four equal y values, so no homography maps the
    // frame's corners onto them; h has room for eight values and is not read afterwards.
    float h[8];
    EXPECT_FALSE(EstimatedHomography(collapsed, 16, 8, h));
    SRotateParams params{};
    params.viewDistance = 0; // the eye on the card: every corner projects to the centre
    params.centerX = 8;
    params.centerY = 4;
    EXPECT_TRUE(RotateHomographyFor(params, 16, 8, 1.f));

    std::mt19937 random(23);
    Image src(16, 8), dst(16, 8);
    src.FillRandom(random);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each of these gives an all-transparent frame rather than a failed render: undefined or
    // infinite angles, an undefined view point, and a negative view point.
    for (const RotateRun& run : {RotateRun{nan, 0.f, 0.f, 0.f}, RotateRun{0.f, inf, 0.f, 0.f},
                                 RotateRun{0.f, 0.f, -inf, 0.f}, RotateRun{0.f, 0.f, 0.f, nan},
                                 RotateRun{0.f, 0.f, 0.f, -50.f}}) {
        RenderRotate(run, src, dst);
        EXPECT_TRUE(AllTransparent(dst));
    }
}

TEST(Rotate, ParametersFollowDivisorAndFrameSize) {
    CEffectRotate effect;
    effect.viewPoint.value = 50.f;
    effect.centerX.value = 10;
    effect.centerY.value = -7;
    CSubEffect_Rotate op;
    ASSERT_TRUE(op.Cast(&effect));
    // half = max(1920 * 2 * 0.5, 1080 * 2 * 0.5) + 100 = 2020; (2020 + 2020) / 2 = 2020.
    SRotateParams p = op.ParamsFor(Pass(kFieldModeFirst, 0, 2.0), 1920, 1080);
    EXPECT_EQ(p.viewDistance, 2020);
    // The centre is the divisor-scaled offset plus half the frame width: 10 / 2 + 1920 / 2 = 965.
    EXPECT_EQ(p.centerX, 965);
    EXPECT_EQ(p.centerY, 536); // trunc(-3.5 + 540)
    EXPECT_EQ(p.isInterlaced, 1);
}

TEST(Resize, IdentityHalfAndZero) {
    std::mt19937 random(24);
    Image src(16, 8), dst(16, 8);
    src.FillRandom(random);
    RenderResize(100.f, 100.f, src, dst);
    EXPECT_TRUE(dst.SameAs(src));
    // 50 %: a transparent border of a quarter of the width and height on each side.
    RenderResize(50.f, 50.f, src, dst);
    // At 50 % the 16 x 8 picture shrinks to 8 x 4 and sits at columns 4 to 11 and rows 2 to 5. The
    // check that dst (4, 2) equals src (0, 0) exactly pins the corner sample.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
            EXPECT_EQ(Same(dst.At(x, y), TransparentYuva()), !inside) << x << "," << y;
        }
    EXPECT_TRUE(Same(dst.At(4, 2), src.At(0, 0)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A zero scale on either axis, an undefined scale, and negative zero beside NaN each leave the
    // frame fully transparent.
    for (const auto& [x, y] : {std::pair{0.f, 100.f}, {100.f, 0.f}, {nan, 100.f}, {-0.f, nan}}) {
        RenderResize(x, y, src, dst);
        EXPECT_TRUE(AllTransparent(dst));
    }
}

TEST(Resize, EnlargingCropsAndFieldsScaleAboutTheirCentre) {
    std::mt19937 random(25);
    Image src(16, 8), dst(16, 8);
    src.FillRandom(random);
    RenderResize(200.f, 100.f, src, dst);
    // At 200 % in x the centre column 8 stays put, and destination x shows source 4 + x / 2. Only
    // even x are checked, because there the sample lands on a whole source column.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; x += 2)
            EXPECT_TRUE(Same(dst.At(x, y), src.At(4 + x / 2, y))) << x;
    // The second field scaled 50 % in y: field rows 1 .. 2 of 4 hold field rows 0 .. 3.
    Image field(16, 8);
    // The marker shows which rows the second-field pass leaves alone.
    field.Fill(SYuva{1, 2, 3, 4});
    RenderResize(100.f, 50.f, src, field, Pass(kFieldModeSecond));
    // The second field is frame rows 1, 3, 5 and 7; its content lands in frame rows 3 and 5. Frame
    // rows 1 and 7 turn transparent, frame row 3 shows source frame row 1, and frame row 0 of the
    // first field keeps the marker.
    EXPECT_TRUE(Same(field.At(0, 1), TransparentYuva()));
    EXPECT_TRUE(Same(field.At(0, 3), src.At(0, 1)));
    EXPECT_TRUE(Same(field.At(0, 0), SYuva{1, 2, 3, 4}));
    EXPECT_TRUE(Same(field.At(0, 7), TransparentYuva()));
}

TEST(RotateResize, CastRefusesOtherEffects) {
    gputest::LogFolder log;
    CEffectMove move;
    CSubEffect_Rotate rotate;
    CSubEffect_Resize resize;
    // Both sub-effects refuse a Move effect, and each logs its own failure line.
    EXPECT_FALSE(rotate.Cast(&move));
    EXPECT_FALSE(resize.Cast(&move));
    EXPECT_TRUE(HasMessage(log, "Cast @Rotate NG"));
    EXPECT_TRUE(HasMessage(log, "Cast @Resize NG"));
}
