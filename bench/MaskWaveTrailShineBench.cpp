// The CPU path of Mask, Wave, Trail and Shine at 1920 x 1080 progressive on the built-in sample
// title, at the effects' default parameters, through each operation's RenderOneFrame as the
// chain calls it; the YUYV + A8 to YUVA conversion of the same title is the run's reference.
#include "effect/common/CpuFastPaths.h"
#include "effect/conversion/Image_YuvaCUDA.h"
#include "effect/mask/SubEffect_Mask.h"
#include "effect/shine/SubEffect_ShiningText.h"
#include "effect/trail/SubEffect_Trail.h"
#include "effect/wave/SubEffect_Wave.h"
#include "hostkit/FrameConvert.h"
#include "pixel/AlphaRows.h"
#include "tools/vmfx/SampleTitle.h"

#include "BenchFrames.h"
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
using bench::kHeight;
using bench::kWidth;
using bench::Progressive;
using bench::YuvaImage;

// The sample title as the pipeline sees it: the editor's frame converted to YUVA.
struct Images {
    // The sample title is converted from straight-alpha RGBA to a host frame, its YUYV and alpha
    // planes are copied out row by row into tightly packed buffers, and those are converted once
    // into src.
    Images() : yuyv(static_cast<std::size_t>(kWidth) * 2 * kHeight), a8(kWidth * kHeight) {
        auto frame = hostkit::FrameFromRgba(vmfx::DrawSampleTitle(kWidth, kHeight),
                                            hostkit::AlphaMode::Straight);
        for (int y = 0; y < kHeight; ++y) {
            // The frame's stride may exceed kWidth * 2, so each row is copied on its own to a
            // pitch of exactly kWidth * 2.
            std::memcpy(&yuyv[static_cast<std::size_t>(y) * kWidth * 2],
                        frame->GetYuyvPlane() +
                            static_cast<std::size_t>(frame->GetYuyvStride()) * y,
                        kWidth * 2);
            // The alpha stride is in bytes, so the plane is offset as bytes first and only then
            // read as int16 values, one per pixel.
            ConvertA13RowToA8(&a8[static_cast<std::size_t>(y) * kWidth],
                              reinterpret_cast<const std::int16_t*>(
                                  reinterpret_cast<const std::uint8_t*>(frame->GetAlphaPlane()) +
                                  static_cast<std::size_t>(frame->GetAlphaStride()) * y),
                              kWidth);
        }
        // src has to be filled before it is dumped and before any benchmark reads it.
        ConvertSource();
        bench::DumpYuvaPlanar("title.yuva444p", src.block);
    }
    // Public so that BM_ConvertFromYuyvA8 can rerun the same conversion; it overwrites src, the
    // input of every other benchmark in this file.
    void ConvertSource() {
        Image_YuvaCUDA_StartConvert_fromYuyvA8(src.bytes.data(), kWidth * 4, yuyv.data(),
                                               kWidth * 2, a8.data(), kWidth,
                                               FrameGeometry{kWidth, kHeight, 0}, 2, nullptr, true);
    }
    std::vector<std::uint8_t> yuyv, a8;
    // work holds three scratch blocks, and every operation here receives all three.
    YuvaImage src, dst, work[3];
};

Images& Shared() {
    static Images images;
    return images;
}

// Calls RenderOneFrame through the CSubEffectInterface reference. frame counts up across the
// untimed check and the timed loop, as in the other operation benchmarks.
void RunOp(benchmark::State& state, CSubEffectInterface& op) {
    Images& images = Shared();
    SImageBlock* work[3] = {&images.work[0].block, &images.work[1].block, &images.work[2].block};
    int frame = 0;
    auto render = [&] {
        return op.RenderOneFrame(&images.dst.block, work, &images.src.block, nullptr,
                                 Progressive(frame++), true);
    };
    // dst is cleared before the untimed render so the covered share counts only this operation's
    // output.
    std::fill(images.dst.bytes.begin(), images.dst.bytes.end(), std::uint8_t{0});
    if (!bench::CheckCovered(state, render(), images.dst.block))
        return;
    for (auto _ : state) {
        if (!render())
            state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
}

void BM_ConvertFromYuyvA8(benchmark::State& state) {
    Images& images = Shared();
    images.ConvertSource();
    // ConvertSource returns nothing, so true is passed and only the coverage of src is checked.
    if (!bench::CheckCovered(state, true, images.src.block))
        return;
    for (auto _ : state) {
        images.ConvertSource();
        benchmark::ClobberMemory();
    }
}

template <class Op, class Effect> void BM_Default(benchmark::State& state) {
    Effect effect;
    // Parameters left unset take the effect's defaults before the operation is bound to the
    // effect.
    effect.SetUnsetToDefaults();
    Op op;
    op.Cast(&effect);
    RunOp(state, op);
}

// The same through the generic per-pixel row loops (CPU fast paths off): the reference the fast
// paths are measured against in the same run.
template <class Op, class Effect> void BM_Generic(benchmark::State& state) {
    // The switch is process-wide. It is turned off only for this benchmark and set back to true
    // afterwards, whatever it was before.
    SetCpuFastPathsEnabled(false);
    BM_Default<Op, Effect>(state);
    SetCpuFastPathsEnabled(true);
}

// "Specify RGB" off: every pixel searches for the content it trails from.
void BM_TrailContentColour(benchmark::State& state) {
    CEffectTrail effect;
    effect.SetUnsetToDefaults();
    effect.specifyRgb.value = 0;
    CSubEffect_Trail op;
    op.Cast(&effect);
    RunOp(state, op);
}

// Argument: "Edge Blur".
void BM_MaskEdgeBlur(benchmark::State& state) {
    CEffectMask effect;
    effect.SetUnsetToDefaults();
    // range(0) sets Edge Blur, and the 20-degree rotation keeps the mask edges off the pixel grid.
    effect.edgeBlur.value = static_cast<std::int32_t>(state.range(0));
    effect.rotate.value = 20.f;
    CSubEffect_Mask op;
    op.Cast(&effect);
    RunOp(state, op);
}
} // namespace

BENCHMARK(BM_ConvertFromYuyvA8)->Unit(benchmark::kMillisecond)->UseRealTime();
// Name replaces the template's spelled-out name in the report.
BENCHMARK(BM_Default<CSubEffect_Mask, CEffectMask>)
    ->Name("BM_Mask")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MaskEdgeBlur)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Default<CSubEffect_Wave, CEffectWave>)
    ->Name("BM_Wave")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Default<CSubEffect_Trail, CEffectTrail>)
    ->Name("BM_Trail")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TrailContentColour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Default<CSubEffect_ShiningText, CEffectShiningText>)
    ->Name("BM_Shine")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_Generic<CSubEffect_Mask, CEffectMask>)
    ->Name("BM_MaskGeneric")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Generic<CSubEffect_Wave, CEffectWave>)
    ->Name("BM_WaveGeneric")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Generic<CSubEffect_Trail, CEffectTrail>)
    ->Name("BM_TrailGeneric")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Generic<CSubEffect_ShiningText, CEffectShiningText>)
    ->Name("BM_ShineGeneric")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// main is written out because a QGuiApplication must exist before Shared() draws the sample title,
// which happens inside the first benchmark.
int main(int argc, char** argv) {
    // The sample title is drawn with Qt's painter; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication gui(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
