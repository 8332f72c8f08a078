// Mask and Wave on the CPU path: the rectangle's edge cases, the soft edge and its interlaced
// halving, radii of any size, Wave's identities and shear, undefined inputs, casts and the
// failure messages of the GPU path (on the software device).
#include "OpsTestSupport.h"

#include "effect/mask/SubEffect_Mask.h"
#include "effect/wave/SubEffect_Wave.h"
#include "model/EffectMove.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

using opstest::Image;
using opstest::PassOf;
using opstest::Runner;

namespace {
// Unset fields take the effect's defaults before the given values are set. Cast must accept the
// effect, and the caller owns the returned operation.
std::unique_ptr<CSubEffect_Mask> MaskOf(float sizeX, float sizeY, int inverse, int edgeBlur,
                                        int posX = 0, int posY = 0, float rotate = 0.f) {
    CEffectMask effect;
    effect.SetUnsetToDefaults();
    effect.sizeX.value = sizeX;
    effect.sizeY.value = sizeY;
    effect.inverse.value = inverse;
    effect.edgeBlur.value = edgeBlur;
    effect.positionX.value = posX;
    effect.positionY.value = posY;
    effect.rotate.value = rotate;
    auto op = std::make_unique<CSubEffect_Mask>();
    EXPECT_TRUE(op->Cast(&effect));
    return op;
}

// Built the same way as MaskOf: defaults first, then the given wave values, then Cast.
std::unique_ptr<CSubEffect_Wave> WaveOf(int amplitude, int waveLength, int phase, float gradient,
                                        float center) {
    CEffectWave effect;
    effect.SetUnsetToDefaults();
    effect.amplitude.value = amplitude;
    effect.waveLength.value = waveLength;
    effect.phase.value = phase;
    effect.gradient.value = gradient;
    effect.gradientCenter.value = center;
    auto op = std::make_unique<CSubEffect_Wave>();
    EXPECT_TRUE(op->Cast(&effect));
    return op;
}

// Every pixel is opaque, and its colour changes with both x and y, so a moved or cut pixel is
// visible. At width 80, 200 - x is still at least 121.
Image Opaque(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.At(x, y) = opstest::Premultiplied(40 + x, 100 + y, 200 - x, 255);
    return image;
}

// Counts pixels whose alpha is strictly between 0 and 255 along row `fixed` (alongRow) or column
// `fixed`. Pixels that are fully cut or fully kept are not counted, so the result measures how
// wide the soft edges are.
int CountPartial(const Image& image, bool alongRow, int fixed) {
    int count = 0;
    const int n = alongRow ? image.width : image.height;
    for (int i = 0; i < n; ++i) {
        const int a = alongRow ? image.At(i, fixed).a : image.At(fixed, i).a;
        count += a > 0 && a < 255;
    }
    return count;
}
} // namespace

TEST(Mask, RectangleEdgeCases) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = opstest::RandomTitle(41, 29, 7);
    Image out;
    // Nothing is cut by an empty rectangle, whatever the soft edge.
    for (int blur : {0, 3}) {
        // A width of 0 gives an empty rectangle. A mask that is not inverted cuts only inside the
        // rectangle, so the source must come back unchanged.
        auto none = MaskOf(0.f, 50.f, 0, blur);
        ASSERT_TRUE(cpu.Render(*none, src, PassOf(2), &out));
        EXPECT_TRUE(opstest::SameImage(out, src)) << blur;
    }
    // Inverse with both sizes 0: only the pixel at the rectangle's position remains.
    auto dot = MaskOf(0.f, 0.f, 1, 0, -5, 3);
    const Image opaque = Opaque(41, 29);
    ASSERT_TRUE(cpu.Render(*dot, opaque, PassOf(2), &out));
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 41; ++x) {
            // The centre pixel is offset from the view's middle by the position: x = 41/2 - 5 = 15
            // and y = 29/2 + 3 = 17.
            const bool centre = x == 41 / 2 - 5 && y == 29 / 2 + 3;
            EXPECT_TRUE(opstest::Same(out.At(x, y), centre ? opaque.At(x, y) : TransparentYuva()))
                << x << "," << y;
        }
    // 200 % centred covers the whole view: everything is cut, or everything kept with Inverse.
    auto all = MaskOf(200.f, 200.f, 0, 5);
    ASSERT_TRUE(cpu.Render(*all, src, PassOf(2), &out));
    // Image(41, 29) is filled with TransparentYuva, so every pixel must be cut.
    EXPECT_TRUE(opstest::SameImage(out, Image(41, 29)));
    auto keep = MaskOf(200.f, 200.f, 1, 0);
    ASSERT_TRUE(cpu.Render(*keep, src, PassOf(2), &out));
    EXPECT_TRUE(opstest::SameImage(out, src));
}

TEST(Mask, HalfTurnAndAngleSign) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = Opaque(40, 30);
    Image a, b, c;
    // 200 is 20 + 180 and -160 is 20 - 180. A centred rectangle looks the same after a half turn,
    // so all three renders must match byte for byte.
    auto upright = MaskOf(40.f, 30.f, 1, 0, 0, 0, 20.f);
    auto halfTurn = MaskOf(40.f, 30.f, 1, 0, 0, 0, 200.f);
    auto negative = MaskOf(40.f, 30.f, 1, 0, 0, 0, -160.f);
    ASSERT_TRUE(cpu.Render(*upright, src, PassOf(2), &a));
    ASSERT_TRUE(cpu.Render(*halfTurn, src, PassOf(2), &b));
    ASSERT_TRUE(cpu.Render(*negative, src, PassOf(2), &c));
    EXPECT_LE(opstest::MaxByteDifference(a, b), 0);
    EXPECT_LE(opstest::MaxByteDifference(a, c), 0);
}

TEST(Mask, SoftEdgeIsSymmetricAndHalvedInFieldRows) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = Opaque(80, 80);
    Image out;
    // Inverse 50 % x 50 % in the middle: one row and one column cross two edges each.
    auto mask = MaskOf(50.f, 50.f, 1, 4);
    ASSERT_TRUE(cpu.Render(*mask, src, PassOf(2), &out));
    EXPECT_EQ(CountPartial(out, true, 40), 16);
    EXPECT_EQ(CountPartial(out, false, 40), 16);
    // The edge ramps mirror each other.
    for (int i = 1; i < 80; ++i) {
        EXPECT_EQ(out.At(i, 40).a, out.At(80 - i, 40).a) << "column " << i;
        EXPECT_EQ(out.At(40, i).a, out.At(40, 80 - i).a) << "row " << i;
    }
    // A field view has half the rows: the vertical radius is halved, the horizontal one is not.
    ASSERT_TRUE(cpu.Render(*mask, src, PassOf(0), &out));
    EXPECT_EQ(CountPartial(out, true, 40), 16);
    int partialField = 0;
    for (int y = 0; y < 80; y += 2)
        partialField += out.At(40, y).a > 0 && out.At(40, y).a < 255;
    EXPECT_EQ(partialField, 8);
}

TEST(Mask, RadiusOfAnySizeFinishesAndStaysInRange) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = opstest::RandomTitle(64, 40, 3);
    Image out;
    const auto start = std::chrono::steady_clock::now();
    // The extreme radii test for overflow and for loops whose cost grows with the radius. Together
    // with the 2-second limit, the render time must not depend on the radius's size.
    for (int blur :
         {std::numeric_limits<int>::max(), 100000, std::numeric_limits<int>::min(), -7}) {
        auto mask = MaskOf(50.f, 50.f, 1, blur);
        ASSERT_TRUE(cpu.Render(*mask, src, PassOf(2), &out)) << blur;
        for (const SYuva& p : out.pixels)
            ASSERT_LE(p.a, 255);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A negative radius counts as none: the hard mask.
    auto hard = MaskOf(50.f, 50.f, 1, 0);
    auto negative = MaskOf(50.f, 50.f, 1, -7);
    Image a, b;
    ASSERT_TRUE(cpu.Render(*hard, src, PassOf(2), &a));
    ASSERT_TRUE(cpu.Render(*negative, src, PassOf(2), &b));
    EXPECT_TRUE(opstest::SameImage(a, b));
}

TEST(Mask, UndefinedValuesGiveDefinedResults) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = opstest::RandomTitle(33, 21, 5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Image first, second;
    // NaN, infinities and values near the float maximum go into both sizes and the angle. Only
    // repeatability is checked: the same instance must give identical bytes twice.
    for (float v : {nan, inf, -inf, 3e38f}) {
        auto a = MaskOf(v, v, 0, 2, 0, 0, v);
        ASSERT_TRUE(cpu.Render(*a, src, PassOf(2), &first));
        ASSERT_TRUE(cpu.Render(*a, src, PassOf(2), &second));
        EXPECT_TRUE(opstest::SameImage(first, second));
    }
}

TEST(Wave, IdentitiesAndShear) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = opstest::RandomTitle(45, 31, 11);
    Image out;
    // No amplitude and no gradient: the source, byte for byte, on every FieldMode.
    for (int mode : {0, 1, 2}) {
        auto flat = WaveOf(0, 100, 13, 0.f, 50.f);
        ASSERT_TRUE(cpu.Render(*flat, src, PassOf(mode), &out));
        for (int y = 0; y < 31; ++y)
            if (opstest::InView(y, mode, 31)) {
                for (int x = 0; x < 45; ++x)
                    ASSERT_TRUE(opstest::Same(out.At(x, y), src.At(x, y)))
                        << mode << " " << x << "," << y;
            }
    }
    // Wave length 0: only the shear. 45 degrees about row 0 moves row y by y pixels.
    auto shear = WaveOf(50, 0, 0, 45.f, 0.f);
    ASSERT_TRUE(cpu.Render(*shear, src, PassOf(2), &out));
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 45; ++x) {
            // The case sx == 45 lies exactly on the image border and is checked in neither
            // direction.
            const int sx = x + y;
            if (sx < 45) {
                EXPECT_TRUE(opstest::Same(out.At(x, y), src.At(sx, y))) << x << "," << y;
            } else if (sx > 45) {
                EXPECT_TRUE(opstest::Same(out.At(x, y), TransparentYuva())) << x << "," << y;
            }
        }
    // A sine displacement keeps the columns' content: amplitude moves column 0 (sin 0 = 0) not.
    auto wave = WaveOf(3, 20, 0, 0.f, 50.f);
    ASSERT_TRUE(cpu.Render(*wave, src, PassOf(2), &out));
    for (int y = 0; y < 31; ++y)
        EXPECT_TRUE(opstest::Same(out.At(0, y), src.At(0, y))) << y;
}

TEST(Wave, UndefinedValuesGiveTransparentPixels) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = opstest::RandomTitle(20, 10, 2);
    Image out;
    auto nanGradient = WaveOf(10, 50, 0, std::numeric_limits<float>::quiet_NaN(), 50.f);
    ASSERT_TRUE(cpu.Render(*nanGradient, src, PassOf(2), &out));
    // A NaN gradient must leave every pixel transparent rather than undefined.
    EXPECT_TRUE(opstest::SameImage(out, Image(20, 10)));
    // Only successful completion is required here. The output of an amplitude of INT_MAX is not
    // checked.
    auto hugeAmplitude = WaveOf(std::numeric_limits<int>::max(), 1, 1, 0.f, 50.f);
    ASSERT_TRUE(cpu.Render(*hugeAmplitude, src, PassOf(2), &out));
}

// The log folder collects the messages of this test, in order. Each rejected Cast, including
// nullptr, adds exactly one message naming the operation.
TEST(MaskWave, CastAcceptsOnlyItsOwnEffect) {
    gputest::LogFolder log;
    CEffectMove move;
    CEffectWave wave;
    CEffectMask mask;
    CSubEffect_Mask maskOp;
    CSubEffect_Wave waveOp;
    EXPECT_FALSE(maskOp.Cast(&move));
    EXPECT_FALSE(maskOp.Cast(nullptr));
    EXPECT_FALSE(waveOp.Cast(&mask));
    EXPECT_TRUE(maskOp.Cast(&mask));
    EXPECT_TRUE(waveOp.Cast(&wave));
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"Cast @Mask NG", "Cast @Mask NG", "Cast @Wave NG"}));
    int count = -1;
    // Runner offers this many work images: 3 for Mask and none for Wave.
    EXPECT_TRUE(maskOp.GetWorkBufCount(&count));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(waveOp.GetWorkBufCount(&count));
    EXPECT_EQ(count, 0);
}

TEST(MaskWave, GpuPathWithoutStreamFails) {
    gputest::LogFolder log;
    auto mask = MaskOf(50.f, 50.f, 0, 2);
    auto wave = WaveOf(1, 2, 3, 0.f, 50.f);
    // A block that is never meant to be read: the GPU path fails while getting its stream, before
    // any pixel is touched.
    SImageBlock block{1, nullptr, 64, 4, 4};
    SImageBlock* work[3] = {&block, &block, &block};
    // With no render resources, each operation logs the stream failure followed by its own
    // RenderOneFrame failure, in that order.
    EXPECT_FALSE(mask->RenderOneFrame(&block, work, &block, nullptr, PassOf(2), false));
    EXPECT_FALSE(wave->RenderOneFrame(&block, work, &block, nullptr, PassOf(2), false));
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"StreamK Not Valid", "GetStrmK @Mask:ROneFrm NG",
                                        "StreamK Not Valid", "GetStrmK @Wave:ROneFrm NG"}));
}

// The nth texture bind of a run fails: the run stops with its step's message. (Unbinding only
// retires the texture object; its destruction is the frame's, see the device tests.)
TEST(MaskWave, TextureFailuresNameTheirStep) {
    gputest::LogFolder log;
    Runner gpu(true);
    auto* sim = static_cast<gpu::SimDevice*>(&gpu::Device());
    const Image src = opstest::RandomTitle(16, 8, 1);
    // Each case gives the device call to fail, which call of that kind within the run fails
    // (counting from 1), and the message expected as a result.
    struct Case {
        gpu::DeviceOp op;
        int nth;
        const char* message;
    } const cases[] = {
        {gpu::DeviceOp::kCreateTexture2D, 1, "BindW1 @Mask NG"},
        {gpu::DeviceOp::kCreateTexture2D, 2, "BindW2 @Mask NG"},
        {gpu::DeviceOp::kCreateTexture2D, 3, "BindW3 @Mask NG"},
        {gpu::DeviceOp::kCreateTexture2D, 4, "BindSrc @Mask NG"},
    };
    Image out;
    for (const Case& c : cases) {
        auto mask = MaskOf(50.f, 50.f, 0, 2);
        // The call count is read before each run, so nth counts only the calls made by this run.
        // The faults are cleared afterwards so that the next case starts clean.
        const int before = sim->CallCount(c.op);
        sim->InjectFault(c.op, before + c.nth, gpu::kDeviceErrorInvalidValue);
        EXPECT_FALSE(gpu.Render(*mask, src, PassOf(2), &out)) << c.message;
        sim->ClearFaults();
        EXPECT_TRUE(opstest::HasEnding(log, c.message)) << c.message;
    }
    // Checked over the log of all four runs: RenderOneFrame's failure message appears, along with
    // messages ending in params1 and params2.
    EXPECT_TRUE(log.Has("RByCuda @Mask:ROneFrm NG"));
    EXPECT_TRUE(opstest::HasEnding(log, "params1"));
    EXPECT_TRUE(opstest::HasEnding(log, "params2"));

    // Wave's first texture creation is made to fail. This shows up as its single bind message,
    // followed by the RenderOneFrame failure.
    auto wave = WaveOf(1, 20, 0, 0.f, 50.f);
    sim->InjectFault(gpu::DeviceOp::kCreateTexture2D,
                     sim->CallCount(gpu::DeviceOp::kCreateTexture2D) + 1,
                     gpu::kDeviceErrorInvalidValue);
    EXPECT_FALSE(gpu.Render(*wave, src, PassOf(2), &out));
    EXPECT_TRUE(log.Has("Bind @Wave NG"));
    EXPECT_TRUE(log.Has("RByCuda @Wave:ROneFrm NG"));
}
