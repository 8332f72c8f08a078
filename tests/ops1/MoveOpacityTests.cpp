// Move and Opacity on the CPU path: the documented edge cases, the parameter derivation and
// untrusted values.
#include "tests/ops1/Ops1TestSupport.h"

#include "effect/move/SubEffect_Move.h"
#include "effect/opacity/SubEffect_Opacity.h"
#include "model/EffectBlurAverage.h"

#include <cmath>
#include <limits>

using namespace ops1test;

namespace {
// Builds a Move effect with the given offsets, casts it into a fresh sub-effect and renders one
// frame on the CPU path (last argument true) with no work buffers. The render's result is returned
// so each test can assert it.
bool RenderMove(float x, float y, Image& src, Image& dst, const FrameParam& fp = Pass()) {
    CEffectMove effect;
    effect.x.value = x;
    effect.y.value = y;
    CSubEffect_Move op;
    // EXPECT rather than ASSERT here, because a fatal gtest assertion can only be used in a
    // function returning void.
    EXPECT_TRUE(op.Cast(&effect));
    return op.RenderOneFrame(dst.Block(), nullptr, src.Block(), nullptr, fp, true);
}
} // namespace

TEST(Move, ZeroOffsetReproducesTheSource) {
    std::mt19937 random(1);
    Image src(13, 7), dst(13, 7);
    src.FillRandom(random);
    ASSERT_TRUE(RenderMove(0.f, 0.f, src, dst));
    EXPECT_TRUE(dst.SameAs(src));
}

// Source luma rises 20, 30, 40, 50 across the columns. A half-pixel shift right makes each
// destination column average its left neighbour and itself, so column 1 gets 25 and column 3 gets
// (40 + 50) / 2 = 45. Column 0 would need source column -0.5 and is expected fully transparent.
TEST(Move, HalfPixelAveragesNeighboursAndUncoversColumnZero) {
    Image src(4, 2), dst(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            src.At(x, y) = SYuva{static_cast<std::uint8_t>(20 + 10 * x), 128, 128, 255};
    ASSERT_TRUE(RenderMove(0.5f, 0.f, src, dst));
    for (int y = 0; y < 2; ++y) {
        EXPECT_TRUE(Same(dst.At(0, y), TransparentYuva()));
        EXPECT_EQ(dst.At(1, y).y, 25); // (20 + 30) / 2
        EXPECT_EQ(dst.At(3, y).y, 45);
        EXPECT_EQ(dst.At(3, y).a, 255);
    }
}

TEST(Move, BeyondTheViewLeavesItTransparent) {
    std::mt19937 random(2);
    Image src(9, 5), dst(9, 5);
    src.FillRandom(random);
    // Each offset moves the whole picture out of the 9 x 5 view. 10 and 6 exceed the width and
    // height, -5 equals the height, and -9.5 leaves even the half-covered column outside. The same
    // dst is reused, so each render must overwrite every pixel.
    for (const auto& [x, y] : {std::pair{10.f, 0.f}, {-9.5f, 0.f}, {0.f, 6.f}, {0.f, -5.f}}) {
        ASSERT_TRUE(RenderMove(x, y, src, dst));
        for (int yy = 0; yy < 5; ++yy)
            for (int xx = 0; xx < 9; ++xx)
                ASSERT_TRUE(Same(dst.At(xx, yy), TransparentYuva())) << x << "," << y;
    }
}

TEST(Move, OffsetsFollowDivisorAndFields) {
    CEffectMove effect;
    effect.x.value = 9.f;
    effect.y.value = 6.f;
    CSubEffect_Move op;
    ASSERT_TRUE(op.Cast(&effect));
    // Divisor 2 halves both offsets in a progressive pass: 9 / 2 = 4.5 and 6 / 2 = 3. In a field
    // pass the y offset halves again, 3 / 2 = 1.5, because a field has half the frame's rows.
    SMoveParams p = op.ParamsFor(Pass(kFieldModeFrame, 0, 2.0));
    EXPECT_FLOAT_EQ(p.offsetX, 4.5f);
    EXPECT_FLOAT_EQ(p.offsetY, 3.f);
    p = op.ParamsFor(Pass(kFieldModeSecond, 0, 2.0));
    EXPECT_FLOAT_EQ(p.offsetX, 4.5f);
    EXPECT_FLOAT_EQ(p.offsetY, 1.5f);
}

TEST(Move, FieldPassTouchesOnlyItsRows) {
    std::mt19937 random(3);
    Image src(6, 6), dst(6, 6);
    src.FillRandom(random);
    const SYuva marker{1, 2, 3, 4};
    // The marker shows which rows the field pass leaves untouched.
    dst.Fill(marker);
    // Y 2 frame rows = 1 field row.
    ASSERT_TRUE(RenderMove(0.f, 2.f, src, dst, Pass(kFieldModeSecond)));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Even rows belong to the other field and keep the marker. Frame row 1 is field row 0
            // and is uncovered by the one-field-row shift; rows 3 and 5 show the source two frame
            // rows up.
            if (y % 2 == 0)
                ASSERT_TRUE(Same(dst.At(x, y), marker));
            else if (y == 1)
                ASSERT_TRUE(Same(dst.At(x, y), TransparentYuva()));
            else
                ASSERT_TRUE(Same(dst.At(x, y), src.At(x, y - 2)));
        }
}

TEST(Move, UntrustedOffsetsGiveATransparentView) {
    std::mt19937 random(4);
    Image src(5, 3), dst(5, 3);
    src.FillRandom(random);
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, both infinities and 3e38 (finite but far beyond any view) must each clear the view,
    // while the render still reports success.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3e38f}) {
        ASSERT_TRUE(RenderMove(bad, 0.f, src, dst));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_TRUE(Same(dst.At(x, y), TransparentYuva()));
    }
}

TEST(Move, CastRefusesOtherEffects) {
    gputest::LogFolder log;
    CEffectBlurAverage blur;
    CSubEffect_Move move;
    EXPECT_FALSE(move.Cast(&blur));
    EXPECT_TRUE(HasMessage(log, "Cast @Move NG"));
    CSubEffect_Opacity opacity;
    EXPECT_FALSE(opacity.Cast(&blur));
    EXPECT_TRUE(HasMessage(log, "Cast @Opacity NG"));
    EXPECT_FALSE(opacity.Cast(nullptr));
    // Starting at -1 shows whether GetWorkBufCount really writes the count.
    int count = -1;
    EXPECT_TRUE(move.GetWorkBufCount(&count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(opacity.GetWorkBufCount(&count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(move.GetPBufID(), -1);
}

namespace {
// Uses ASSERT, so a failed cast or render returns only from this helper, and the calling test
// carries on.
void RenderOpacity(float percent, Image& src, Image& dst) {
    CEffectOpacity effect;
    effect.opacity.value = percent;
    CSubEffect_Opacity op;
    ASSERT_TRUE(op.Cast(&effect));
    ASSERT_TRUE(op.RenderOneFrame(dst.Block(), nullptr, src.Block(), nullptr, Pass(), true));
}
} // namespace

TEST(Opacity, FullReproducesAndZeroClears) {
    std::mt19937 random(5);
    Image src(11, 4), dst(11, 4);
    src.FillRandom(random);
    RenderOpacity(100.f, src, dst);
    EXPECT_TRUE(dst.SameAs(src));
    for (float nothing :
         {0.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        RenderOpacity(nothing, src, dst);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_TRUE(Same(dst.At(x, y), TransparentYuva()));
    }
}

TEST(Opacity, HalfFadesAroundBlackAndNeutral) {
    Image src(2, 1), dst(2, 1);
    src.At(0, 0) = SYuva{235, 240, 16, 255};
    src.At(1, 0) = SYuva{0, 0, 255, 255};
    RenderOpacity(50.f, src, dst);
    // trunc((235 - 16) * 0.5 + 16.5) = 126, trunc(112 * 0.5 + 128.5) = 184, ...
    EXPECT_TRUE(Same(dst.At(0, 0), SYuva{126, 184, 72, 128}));
    // The second pixel rounds the same way. Luma is trunc((0 - 16) * 0.5 + 16.5) = 8. Chroma is
    // trunc(-128 * 0.5 + 128.5) = 64 and trunc(127 * 0.5 + 128.5) = 192. Alpha is trunc(255 * 0.5
    // + 0.5) = 128.
    EXPECT_TRUE(Same(dst.At(1, 0), SYuva{8, 64, 192, 128}));
    // Above 100 % the components saturate instead of wrapping.
    RenderOpacity(400.f, src, dst);
    // At 400 %, luma (235 - 16) * 4 + 16 and U 112 * 4 + 128 exceed 255 and clamp to it. V (16 -
    // 128) * 4 + 128 = -320 clamps to 0, and alpha 1020 clamps to 255.
    EXPECT_TRUE(Same(dst.At(0, 0), SYuva{255, 255, 0, 255}));
}
