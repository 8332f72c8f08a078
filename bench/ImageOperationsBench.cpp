// The CPU path of Move, Opacity, the box blurs, 3D Rotate, Resize, After Image and Motion Blur
// at 1920 x 1080 progressive, through each operation's RenderOneFrame as the chain calls it, with
// the YUYV + A8 to YUVA conversion as the same run's reference.
#include "effect/blur/SubEffect_BlurAverage.h"
#include "effect/conversion/Image_YuvaCUDA.h"
#include "effect/motionblur/SubEffect_MotionBlur.h"
#include "effect/move/SubEffect_Move.h"
#include "effect/opacity/SubEffect_Opacity.h"
#include "effect/resize/SubEffect_Resize.h"
#include "effect/rotate/SubEffect_Rotate.h"
#include "pixel/PixelFormats.h"

#include "BenchFrames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {
using bench::kHeight;
using bench::kWidth;
using bench::Progressive;
using bench::YuvaImage;

// A title-like source: an opaque band with soft edges over transparency, legal values.
struct Images {
    // edge is the distance to the nearest border. Beyond 300 pixels the pixel is opaque, from 201
    // to 300 its alpha is random, and up to 200 it is transparent; (250, 540) has edge min(250,
    // 1669, 540, 539) = 250 and so gets a random alpha.
    Images() {
        std::mt19937 random(1);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int edge = std::min({x, kWidth - 1 - x, y, kHeight - 1 - y});
                const std::uint8_t a =
                    edge > 300 ? 255 : (edge > 200 ? static_cast<std::uint8_t>(random()) : 0);
                const SYuva p =
                    ClampYUV_byAlpha(SYuva{std::uint8_t(random()), std::uint8_t(random()),
                                           std::uint8_t(random()), a},
                                     a / 255.f);
                // SYuva pixels are written straight into src's bytes at index y * kWidth + x,
                // matching the block's pitch of kWidth * 4 bytes.
                reinterpret_cast<SYuva*>(src.bytes.data())[y * kWidth + x] = p;
            }
        // The random YUYV and A8 planes feed only BM_ConvertFromYuyvA8; the operations read src.
        yuyv.resize(static_cast<std::size_t>(kWidth) * 2 * kHeight);
        a8.resize(static_cast<std::size_t>(kWidth) * kHeight);
        for (auto& b : yuyv)
            b = static_cast<std::uint8_t>(random());
        for (auto& b : a8)
            b = static_cast<std::uint8_t>(random());
        bench::DumpYuvaPlanar("operations.yuva444p", src.block);
    }
    // dst receives every render and the conversion; work is the one scratch block handed only to
    // the blurs.
    YuvaImage src, dst, work;
    std::vector<std::uint8_t> yuyv, a8;
};

// Built once, on the first benchmark that calls it.
Images& Shared() {
    static Images images;
    return images;
}

// frame rises by one on every render, the untimed check included, so each call gets the next frame
// number; Motion Blur and After Image rely on this. withWork passes the one-entry work array, and
// otherwise no work blocks.
template <class Op> void RunOp(benchmark::State& state, Op& op, bool withWork = false) {
    Images& images = Shared();
    SImageBlock* work[1] = {&images.work.block};
    int frame = 0;
    auto render = [&] {
        return op.RenderOneFrame(&images.dst.block, withWork ? work : nullptr, &images.src.block,
                                 nullptr, Progressive(frame++), true);
    };
    // dst is shared with every other benchmark, so it is cleared before the check to count only
    // what this operation draws.
    std::fill(images.dst.bytes.begin(), images.dst.bytes.end(), std::uint8_t{0});
    if (!bench::CheckCovered(state, render(), images.dst.block))
        return;
    for (auto _ : state) {
        if (!render())
            state.SkipWithError("render failed");
        // Makes the compiler treat all memory as read and written here, so the render's stores
        // cannot be dropped.
        benchmark::ClobberMemory();
    }
}

// Converts into dst, the same block the operations render into, with field mode 2 passed as a
// plain number.
void BM_ConvertFromYuyvA8(benchmark::State& state) {
    Images& images = Shared();
    auto convert = [&] {
        return Image_YuvaCUDA_StartConvert_fromYuyvA8(
            images.dst.bytes.data(), kWidth * 4, images.yuyv.data(), kWidth * 2, images.a8.data(),
            kWidth, FrameGeometry{kWidth, kHeight, 0}, 2, nullptr, true);
    };
    std::fill(images.dst.bytes.begin(), images.dst.bytes.end(), std::uint8_t{0});
    if (!bench::CheckCovered(state, convert(), images.dst.block))
        return;
    for (auto _ : state) {
        convert();
        benchmark::ClobberMemory();
    }
}

void BM_Move(benchmark::State& state) {
    CEffectMove effect;
    // Fractional offsets keep the move off whole-pixel positions.
    effect.x.value = 37.4f;
    effect.y.value = -12.6f;
    CSubEffect_Move op;
    op.Cast(&effect);
    RunOp(state, op);
}

void BM_Opacity(benchmark::State& state) {
    CEffectOpacity effect;
    effect.opacity.value = 63.f;
    CSubEffect_Opacity op;
    op.Cast(&effect);
    RunOp(state, op);
}

// Arguments: radius, effect identifier (2 Blur (Average), 3 Blur).
void BM_Blur(benchmark::State& state) {
    CEffectBlurAverage effect;
    // range(1) chooses the blur variant and range(0) sets the same radius in x and y.
    effect.effectId = static_cast<std::int32_t>(state.range(1));
    effect.x.value = static_cast<std::int32_t>(state.range(0));
    effect.y.value = static_cast<std::int32_t>(state.range(0));
    CSubEffect_BlurAverage op;
    op.Cast(&effect);
    // The blurs are the only operations here given the scratch block.
    RunOp(state, op, true);
}

void BM_Rotate(benchmark::State& state) {
    CEffectRotate effect;
    effect.rotateX.value = 25.f;
    effect.rotateY.value = -35.f;
    effect.rotateZ.value = 20.f;
    effect.viewPoint.value = 40.f;
    // Offsets of the rotation centre from the image centre; left unset, the centre lies far
    // outside and nothing is drawn.
    effect.centerX.value = 0;
    effect.centerY.value = 0;
    CSubEffect_Rotate op;
    op.Cast(&effect);
    RunOp(state, op);
}

// Argument: percent in both directions.
void BM_Resize(benchmark::State& state) {
    CEffectResize effect;
    // range(0) is the percentage, as a float, for both directions.
    effect.x.value = static_cast<float>(state.range(0));
    effect.y.value = static_cast<float>(state.range(0));
    CSubEffect_Resize op;
    op.Cast(&effect);
    RunOp(state, op);
}

// Argument: 0 After Image, 1 Motion Blur. Every frame follows the previous one, so each
// iteration blends.
void BM_MotionBlur(benchmark::State& state) {
    // Only the effect passed to Cast is used; the other one is built and left alone.
    CSubEffect_MotionBlur op;
    CEffectMotionBlur afterImage;
    CEffectMotionBlurPreMultiply motionBlur;
    afterImage.blurOpacity.value = 50;
    motionBlur.blurOpacity.value = 90;
    if (state.range(0))
        op.Cast(&motionBlur);
    else
        op.Cast(&afterImage);
    RunOp(state, op);
}
} // namespace

BENCHMARK(BM_ConvertFromYuyvA8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Move)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Opacity)->Unit(benchmark::kMillisecond)->UseRealTime();
// ArgsProduct registers all 3 x 2 = 6 pairs of radius and effect.
BENCHMARK(BM_Blur)
    ->ArgsProduct({{20, 200, 1000}, {2, 3}})
    ->ArgNames({"radius", "effect"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Rotate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resize)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
