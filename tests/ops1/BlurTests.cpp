// Blur (Average), Blur and the float-plane blur on the CPU path: documented edge cases, radius
// derivation, and radii far beyond what the panels allow.
#include "tests/ops1/Ops1TestSupport.h"

#include "effect/blur/SubEffect_BlurAverage.h"
#include "effect/blur/SubEffect_BlurAverage_Float1.h"
#include "model/EffectMove.h"

#include <array>
#include <chrono>
#include <climits>

using namespace ops1test;

namespace {
// Radii for each axis and the effect kind. kEffectBlur applies the pass twice, as the ApplyCount
// check shows.
struct BlurRun {
    int x, y;
    EffectId kind = kEffectBlurAverage;
};

// Renders one frame with a single work image of the source's size. Both Cast and RenderOneFrame
// must succeed.
void RenderBlur(const BlurRun& run, Image& src, Image& dst, const FrameParam& fp = Pass()) {
    CEffectBlurAverage effect;
    effect.effectId = run.kind;
    effect.x.value = run.x;
    effect.y.value = run.y;
    CSubEffect_BlurAverage op;
    ASSERT_TRUE(op.Cast(&effect));
    Image work(src.Width(), src.Height());
    SImageBlock* workList[1] = {work.Block()};
    ASSERT_TRUE(op.RenderOneFrame(dst.Block(), workList, src.Block(), nullptr, fp, true));
}

// Largest absolute difference over the four components of any pixel. 0 means the images are
// byte-identical.
int MaxDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const SYuva p = a.At(x, y), q = b.At(x, y);
            worst = std::max({worst, std::abs(p.y - q.y), std::abs(p.u - q.u), std::abs(p.v - q.v),
                              std::abs(p.a - q.a)});
        }
    return worst;
}

// The written rule for one horizontal pass, summed sample by sample whatever the radius.
void ReferenceRowPass(const Image& src, Image& dst, long long r) {
    const int n = src.Width();
    auto at = [&](long long i, int y) {
        // Indices outside the row clamp to its ends, so the end samples repeat for any radius.
        // Using long long keeps i + r from overflowing at large r.
        const SYuva p = src.At(static_cast<int>(i < 0 ? 0 : (i >= n ? n - 1 : i)), y);
        return std::array<float, 4>{p.y / 255.f, p.u / 255.f, p.v / 255.f, p.a / 255.f};
    };
    const float inv = 1.f / float(2 * r + 1);
    for (int y = 0; y < src.Height(); ++y) {
        // The window sum for i = 0 covers samples -r to r, added one by one. With r = 4000 on a
        // 37-pixel row that is 8001 samples per row.
        std::array<float, 4> s = at(-r, y);
        for (long long k = -r + 1; k <= r; ++k)
            for (int c = 0; c < 4; ++c)
                s[c] += at(k, y)[c];
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                for (int c = 0; c < 4; ++c)
                    s[c] = s[c] + at(i + r, y)[c] - at(i - 1 - r, y)[c];
            auto byte = [&](int c) {
                const float v = s[c] * inv;
                // Adding 0.5 and then truncating rounds these non-negative values to the nearest
                // byte.
                return static_cast<std::uint8_t>(static_cast<int>(v * 255.f + 0.5f));
            };
            dst.At(i, y) = SYuva{byte(0), byte(1), byte(2), byte(3)};
        }
    }
}
} // namespace

// Radius 0 must reproduce the source exactly for both kinds.
TEST(BlurAverage, RadiusZeroReproducesTheSource) {
    std::mt19937 random(10);
    Image src(17, 9), dst(17, 9);
    src.FillRandom(random);
    for (EffectId kind : {kEffectBlurAverage, kEffectBlur}) {
        RenderBlur({0, 0, kind}, src, dst);
        EXPECT_TRUE(dst.SameAs(src));
    }
    // A negative radius from a package counts as 0.
    RenderBlur({-5, -7}, src, dst);
    EXPECT_TRUE(dst.SameAs(src));
}

// The clamped edges repeat the same value, so a uniform image must stay byte-exact at every radius
// from 1 up to INT_MAX.
TEST(BlurAverage, UniformStaysUniformAtAnyRadius) {
    Image src(23, 11), dst(23, 11);
    const SYuva p{90, 100, 160, 200};
    src.Fill(p);
    for (const BlurRun run : {BlurRun{1, 1}, BlurRun{7, 0}, BlurRun{0, 30}, BlurRun{1000, 1000},
                              BlurRun{1001, 5000}, BlurRun{INT_MAX, INT_MAX, kEffectBlur}}) {
        RenderBlur(run, src, dst);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 23; ++x)
                ASSERT_TRUE(Same(dst.At(x, y), p)) << run.x << " " << run.y;
    }
}

// Horizontal radius 1 averages three samples. The opaque pixel at column 3 gives alpha 255 / 3 =
// 85 in columns 2 to 4 and 0 elsewhere, and rows without it stay 0.
TEST(BlurAverage, SinglePixelSpreadsToThree) {
    Image src(7, 3), dst(7, 3);
    src.Fill(TransparentYuva());
    src.At(3, 1) = SYuva{235, 128, 128, 255};
    RenderBlur({1, 0}, src, dst);
    for (int x = 0; x < 7; ++x) {
        const bool covered = x >= 2 && x <= 4;
        EXPECT_EQ(dst.At(x, 1).a, covered ? 85 : 0) << x;
        EXPECT_EQ(dst.At(x, 0).a, 0);
    }
    EXPECT_EQ(dst.At(3, 1).y, 89); // trunc((16 * 2 + 235) / 3 / 255 * 255 + 0.5)
}

// Blur must equal Blur (Average) run twice with the same radii, byte for byte.
TEST(BlurAverage, BlurIsBlurAverageTwice) {
    std::mt19937 random(11);
    Image src(31, 19), once(31, 19), twice(31, 19), blur(31, 19);
    src.FillRandom(random);
    for (const BlurRun run : {BlurRun{3, 2}, BlurRun{4, 0}, BlurRun{0, 5}}) {
        RenderBlur(run, src, once);
        RenderBlur(run, once, twice);
        RenderBlur({run.x, run.y, kEffectBlur}, src, blur);
        EXPECT_TRUE(blur.SameAs(twice)) << run.x << " " << run.y;
    }
}

// Radii come from the field values, divided by the third Pass argument and rounded up, then halved
// and rounded up on field passes.
TEST(BlurAverage, RadiiFollowDivisorAndFields) {
    CEffectBlurAverage effect;
    effect.x.value = 5;
    effect.y.value = 5;
    CSubEffect_BlurAverage op;
    ASSERT_TRUE(op.Cast(&effect));
    EXPECT_EQ(op.ApplyCount(), 1);
    SBlurRadii r = op.RadiiFor(Pass());
    EXPECT_EQ(r.radiusX, 5);
    EXPECT_EQ(r.radiusY, 5);
    r = op.RadiiFor(Pass(kFieldModeFirst)); // fields: (5 + 1) / 2
    EXPECT_EQ(r.radiusX, 5);
    EXPECT_EQ(r.radiusY, 3);
    r = op.RadiiFor(Pass(kFieldModeFrame, 0, 2.0)); // 2.5 rounds up
    EXPECT_EQ(r.radiusX, 3);
    effect.y.value = 1;
    ASSERT_TRUE(op.Cast(&effect));
    // A radius of 1 stays 1 on a field pass: (1 + 1) / 2.
    EXPECT_EQ(op.RadiiFor(Pass(kFieldModeSecond)).radiusY, 1);
    effect.x.value = INT_MAX;
    effect.y.value = INT_MAX;
    ASSERT_TRUE(op.Cast(&effect));
    r = op.RadiiFor(Pass(kFieldModeSecond, 0, 0.5));
    EXPECT_EQ(r.radiusX, INT_MAX); // saturates
    // 1073741824 is (INT_MAX + 1) / 2, the field halving of the saturated INT_MAX.
    EXPECT_EQ(r.radiusY, 1073741824);
    effect.effectId = kEffectBlur;
    ASSERT_TRUE(op.Cast(&effect));
    EXPECT_EQ(op.ApplyCount(), 2);
    int count = 0;
    // Blur needs one work buffer.
    EXPECT_TRUE(op.GetWorkBufCount(&count));
    EXPECT_EQ(count, 1);
}

// Up to a radius of 1000 the output matches the sample-by-sample reference exactly. Larger radii
// may differ from it by one step.
TEST(BlurAverage, RadiusBeyondTheLimitStaysWithinOneStepOfTheRunningSum) {
    std::mt19937 random(12);
    Image src(37, 5), dst(37, 5), reference(37, 5);
    src.FillRandom(random);
    for (int r : {1000, 1001, 1500, 4000}) {
        RenderBlur({r, 0}, src, dst);
        ReferenceRowPass(src, reference, r);
        if (r == 1000)
            EXPECT_TRUE(dst.SameAs(reference));
        else
            EXPECT_LE(MaxDifference(dst, reference), 1) << r;
    }
}

// With INT_MAX radii the cost must not grow with the radius. A 5-second bound on a 64 x 64 image
// catches any window summed sample by sample.
TEST(BlurAverage, HugeRadiusCostsNoMoreThanTheLine) {
    std::mt19937 random(13);
    Image src(64, 64), dst(64, 64);
    src.FillRandom(random);
    const auto start = std::chrono::steady_clock::now();
    RenderBlur({INT_MAX, INT_MAX, kEffectBlur}, src, dst);
    // A window summed sample by sample would take minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Every output is then the mean of the two line ends, twice over.
    for (int y = 0; y < 64; ++y)
        for (int x = 1; x < 64; ++x)
            ASSERT_LE(std::abs(dst.At(x, y).a - dst.At(0, y).a), 1);
}

TEST(BlurAverage, CastRefusesOtherEffects) {
    gputest::LogFolder log;
    CEffectMove move;
    CSubEffect_BlurAverage op;
    EXPECT_FALSE(op.Cast(&move));
    EXPECT_TRUE(HasMessage(log, "Cast @BlurAv NG"));
}

TEST(BlurFloat1, VerticalThenHorizontalOnTheFieldView) {
    // 5 x 4 plane; the first field is rows 0 and 2.
    const int w = 5, h = 4;
    // The work and destination planes start at -1 so that any element left unwritten stays
    // visible.
    std::vector<float> src(w * h, 0.f), work(w * h, -1.f), dst(w * h, -1.f);
    src[2 * w + 2] = 6.f; // row 2 = field row 1
    // Pitches are given in bytes: w floats of 4 bytes each per row.
    ASSERT_TRUE(CSubEffect_BlurAverage_RenderByCUDA_float1(dst.data(), w * 4, work.data(), w * 4,
                                                           src.data(), w * 4, w, h, kFieldModeFirst,
                                                           nullptr, 1, 1, true));
    // Vertical radius 1 over field rows {0, 1} (the end repeated): 6 / 3 and 12 / 3; the
    // horizontal pass spreads each over 3 columns.
    for (const auto& [row, value] : {std::pair{0, 2.f / 3.f}, std::pair{2, 4.f / 3.f}})
        for (int x = 0; x < w; ++x)
            EXPECT_NEAR(dst[row * w + x], (x >= 1 && x <= 3) ? value : 0.f, 1e-5f) << x;
    for (int row : {1, 3})
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(dst[row * w + x], -1.f); // the other field is untouched
}
