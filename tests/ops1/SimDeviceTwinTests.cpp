// Every kernel of these operations on the software GPU against its CPU routine: random images of
// odd sizes, every FieldMode, at most one step apart per byte; and the GPU path's failures.
#include "tests/ops1/Ops1TestSupport.h"

#include "effect/blur/SubEffect_BlurAverage.h"
#include "effect/blur/SubEffect_BlurAverage_Float1.h"
#include "effect/motionblur/SubEffect_MotionBlur.h"
#include "effect/move/SubEffect_Move.h"
#include "effect/opacity/SubEffect_Opacity.h"
#include "effect/resize/SubEffect_Resize.h"
#include "effect/rotate/SubEffect_Rotate.h"

#include <functional>

using namespace ops1test;

namespace {
struct Size {
    int width, height;
};
// Odd and uneven sizes down to 2 x 1, so row ends and single-row images are exercised on both
// paths.
const Size kSizes[] = {{37, 23}, {94, 17}, {2, 1}, {65, 9}};

// Renders one operation from a random source on both paths and compares the results. `render`
// runs the operation: (dst, work, src, fp, cpu).
using RenderFn =
    std::function<bool(SImageBlock*, SImageBlock* const*, SImageBlock*, const FrameParam&, bool)>;

// Instantiated once per field mode, which GetParam returns.
class SimTwins : public SimGpuFixture, public ::testing::WithParamInterface<int> {
protected:
    // For each size, builds matching device and host twins and fills dst and work with the same
    // distinct markers on both paths. This makes unwritten rows and stale work-buffer bytes start
    // equal. Every frame gets a fresh random source, rendered on the device first and then on the
    // CPU. Only the final destination is compared, so a stateful operation must carry the same
    // history on both paths.
    void Compare(const RenderFn& render, int seed, int frames = 1) {
        const int fieldMode = GetParam();
        // Adding the field mode gives each instantiation its own content that still repeats from
        // run to run.
        std::mt19937 random(seed + fieldMode);
        for (const Size& s : kSizes) {
            Twin src(s.width, s.height), dst(s.width, s.height), work(s.width, s.height);
            dst.Fill(SYuva{1, 2, 3, 4});
            work.Fill(SYuva{5, 6, 7, 8});
            for (int frame = 0; frame < frames; ++frame) {
                src.FillRandom(random);
                const FrameParam fp = Pass(fieldMode, frame);
                SImageBlock* deviceWork[1] = {&work.device};
                SImageBlock* hostWork[1] = {work.host.Block()};
                ASSERT_TRUE(render(&dst.device, deviceWork, &src.device, fp, false));
                ASSERT_TRUE(render(dst.host.Block(), hostWork, src.host.Block(), fp, true));
                // Syncing inside the loop waits for the device kernels before the next FillRandom
                // overwrites the source they read.
                Sync();
            }
            EXPECT_LE(dst.MaxDifference(), 1) << s.width << "x" << s.height;
        }
        // Any logged message fails the run, even when every render returned true.
        EXPECT_TRUE(log_.Messages().empty());
    }
};

// One operation per path: an operation with state (Motion Blur) keeps it per path.
template <class Op, class Effect> RenderFn OpRender(Effect& effect) {
    // Two instances per path pair, held by shared_ptr so the copyable std::function can own them.
    // State such as Motion Blur's history therefore never passes between the device and CPU
    // renders.
    auto onDevice = std::make_shared<Op>();
    auto onCpu = std::make_shared<Op>();
    EXPECT_TRUE(onDevice->Cast(&effect));
    EXPECT_TRUE(onCpu->Cast(&effect));
    return [onDevice, onCpu](SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                             const FrameParam& fp, bool cpu) {
        // The cpu flag both picks the instance and selects the path; the fourth argument is always
        // nullptr here.
        return (cpu ? onCpu : onDevice)->RenderOneFrame(dst, work, src, nullptr, fp, cpu);
    };
}
} // namespace

TEST_P(SimTwins, Move) {
    CEffectMove effect;
    // Fractional offsets in both directions make each path interpolate.
    effect.x.value = 3.3f;
    effect.y.value = -2.7f;
    Compare(OpRender<CSubEffect_Move>(effect), 100);
}

TEST_P(SimTwins, Opacity) {
    CEffectOpacity effect;
    effect.opacity.value = 37.f;
    Compare(OpRender<CSubEffect_Opacity>(effect), 200);
}

TEST_P(SimTwins, BlurAverageAndBlur) {
    int seed = 300;
    for (EffectId kind : {kEffectBlurAverage, kEffectBlur})
        for (const auto& [x, y] : {std::pair{3, 2}, {0, 4}, {5, 0}, {0, 0}, {1200, 7}}) {
            CEffectBlurAverage effect;
            effect.effectId = kind;
            effect.x.value = x;
            effect.y.value = y;
            Compare(OpRender<CSubEffect_BlurAverage>(effect), ++seed);
        }
}

TEST_P(SimTwins, Rotate) {
    CEffectRotate effect;
    effect.rotateX.value = 25.f;
    effect.rotateY.value = -40.f;
    effect.rotateZ.value = 70.f;
    effect.viewPoint.value = 30.f;
    effect.centerX.value = 3;
    effect.centerY.value = -2;
    Compare(OpRender<CSubEffect_Rotate>(effect), 400);
}

TEST_P(SimTwins, Resize) {
    CEffectResize effect;
    effect.x.value = 73.f;
    effect.y.value = 140.f;
    Compare(OpRender<CSubEffect_Resize>(effect), 500);
}

TEST_P(SimTwins, AfterImageAndMotionBlur) {
    CEffectMotionBlur afterImage;
    afterImage.blurOpacity.value = 70;
    // Four frames per effect, so the result depends on what earlier frames left behind.
    Compare(OpRender<CSubEffect_MotionBlur>(afterImage), 600, 4);
    CEffectMotionBlurPreMultiply motionBlur;
    motionBlur.blurOpacity.value = 85;
    Compare(OpRender<CSubEffect_MotionBlur>(motionBlur), 700, 4);
}

TEST_P(SimTwins, FloatBlur) {
    const int fieldMode = GetParam();
    std::mt19937 random(800 + fieldMode);
    const int w = 41, h = 19;
    SImageBlock src, work, dst;
    // Single-channel float images take four bytes a pixel. Because the software device is
    // host-addressable, the source is written straight into device memory, beside a contiguous
    // host copy with pitch w * 4.
    ASSERT_TRUE(AlcGpu(src, w, h, 4, false));
    ASSERT_TRUE(AlcGpu(work, w, h, 4, false));
    ASSERT_TRUE(AlcGpu(dst, w, h, 4, false));
    std::vector<float> hostSrc(w * h), hostWork(w * h), hostDst(w * h);
    std::uniform_real_distribution<float> value(0.f, 2.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            hostSrc[y * w + x] = value(random);
            reinterpret_cast<float*>(src.data + static_cast<std::size_t>(src.pitch) * y)[x] =
                hostSrc[y * w + x];
        }
    // The same routine runs twice with the same trailing settings: once on the kernel stream with
    // cpu false, once with no stream and cpu true.
    ASSERT_TRUE(CSubEffect_BlurAverage_RenderByCUDA_float1(
        reinterpret_cast<float*>(dst.data), dst.pitch, reinterpret_cast<float*>(work.data),
        work.pitch, reinterpret_cast<const float*>(src.data), src.pitch, w, h, fieldMode, stream_,
        4, 3, false));
    ASSERT_TRUE(CSubEffect_BlurAverage_RenderByCUDA_float1(hostDst.data(), w * 4, hostWork.data(),
                                                           w * 4, hostSrc.data(), w * 4, w, h,
                                                           fieldMode, nullptr, 4, 3, true));
    Sync();
    // Only rows the pass renders are compared: every row for a frame, even rows for the first
    // field, odd rows for the second. The field modes stop below h - 1. ASSERT_EQ demands exact
    // float equality, with no one-step tolerance.
    for (int y = fieldMode == kFieldModeSecond ? 1 : 0; y < h - (fieldMode != kFieldModeFrame);
         y += fieldMode == kFieldModeFrame ? 1 : 2)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(
                reinterpret_cast<float*>(dst.data + static_cast<std::size_t>(dst.pitch) * y)[x],
                hostDst[y * w + x])
                << x << "," << y;
    for (SImageBlock* b : {&src, &work, &dst})
        gpu::Device().Free(b->data);
}

// Runs every SimTwins test once for each of the three field modes.
INSTANTIATE_TEST_SUITE_P(EveryFieldMode, SimTwins,
                         ::testing::Values(kFieldModeFirst, kFieldModeSecond, kFieldModeFrame));

TEST_F(SimGpuFixture, GpuPathFailuresAreLogged) {
    Twin src(8, 4), dst(8, 4);
    src.Fill(SYuva{100, 128, 128, 255});
    auto* sim = static_cast<gpu::SimDevice*>(&gpu::Device());
    CEffectMove move;
    CSubEffect_Move moveOp;
    ASSERT_TRUE(moveOp.Cast(&move));
    // The fault makes a kCreateTexture2D call fail with an invalid-texture error. Move's texture
    // bind then fails, the render returns false, and both the bind and the render failure are
    // logged.
    sim->InjectFault(gpu::DeviceOp::kCreateTexture2D, 1, gpu::kDeviceErrorInvalidTexture);
    EXPECT_FALSE(moveOp.RenderOneFrame(&dst.device, nullptr, &src.device, nullptr, Pass(), false));
    EXPECT_TRUE(HasMessage(log_, "Bind @Move NG"));
    EXPECT_TRUE(HasMessage(log_, "RByCuda @Move:ROneFrm NG"));

    CEffectBlurAverage blur;
    blur.x.value = 2;
    blur.y.value = 2;
    CSubEffect_BlurAverage blurOp;
    ASSERT_TRUE(blurOp.Cast(&blur));
    Twin work(8, 4);
    SImageBlock* workList[1] = {&work.device};
    // The second bind of the run (its horizontal pass) fails.
    sim->InjectFault(gpu::DeviceOp::kCreateTexture2D,
                     sim->CallCount(gpu::DeviceOp::kCreateTexture2D) + 2,
                     gpu::kDeviceErrorInvalidTexture);
    // Counting from CallCount aims the fault at the second create of this render, however many
    // calls came before, so the first bind of the run succeeds.
    EXPECT_FALSE(blurOp.RenderOneFrame(&dst.device, workList, &src.device, nullptr, Pass(), false));
    EXPECT_TRUE(HasMessage(log_, "Bind XSrc @BlurAverage NG"));
    EXPECT_TRUE(HasMessage(log_, "RByCuda @BlurAv:ROneFrm NG"));
    // Waits for queued device work before the twins free their device memory when the test ends.
    Sync();
}
