// The host kit's picture <-> frame conversions at full HD: what every vmfx frame, frei0r frame
// and test reference pays on the way into and out of the plug-in. Arg: worker threads.
#include "hostkit/FrameConvert.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <random>
#include <vector>

namespace {
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Noise with every alpha, so no pixel takes a shortcut a real title would not.
hostkit::RgbaImage NoisePicture() {
    hostkit::RgbaImage image(kWidth, kHeight);
    std::mt19937 random(5);
    for (std::uint8_t& byte : image.pixels)
        byte = static_cast<std::uint8_t>(random());
    return image;
}

void BM_RgbaToFrame(benchmark::State& state) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, state.range(0));
    const hostkit::RgbaImage picture = NoisePicture();
    auto frame = hostkit::VideoFrame::Create(kWidth, kHeight);
    for (auto _ : state) {
        hostkit::RgbaToFrame(picture, hostkit::AlphaMode::Straight, frame.Get());
        benchmark::DoNotOptimize(frame->YuyvRow(0));
    }
}

void BM_FrameToRgba(benchmark::State& state) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, state.range(0));
    auto frame = hostkit::FrameFromRgba(NoisePicture(), hostkit::AlphaMode::Straight);
    hostkit::RgbaImage out;
    hostkit::FrameToRgba(frame.Get(), hostkit::AlphaMode::Straight, out); // sized once
    for (auto _ : state) {
        hostkit::FrameToRgba(frame.Get(), hostkit::AlphaMode::Straight, out);
        benchmark::DoNotOptimize(out.pixels.data());
    }
}
// The arithmetic alone: one full-HD row, in cache, converted as many times as a frame has rows.
void BM_RowsInCache(benchmark::State& state) {
    const bool toFrame = state.range(0) == 0;
    const hostkit::RgbaImage picture = NoisePicture();
    std::vector<std::uint8_t> yuyv(kWidth * 2), rgba(kWidth * 4);
    std::vector<std::uint16_t> a13(kWidth);
    hostkit::RgbaRowToFrameRow(picture.Row(0), kWidth, hostkit::AlphaMode::Straight, yuyv.data(),
                               a13.data());
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            if (toFrame)
                hostkit::RgbaRowToFrameRow(picture.Row(0), kWidth, hostkit::AlphaMode::Straight,
                                           yuyv.data(), a13.data());
            else
                hostkit::FrameRowToRgbaRow(yuyv.data(), a13.data(), kWidth,
                                           hostkit::AlphaMode::Straight, rgba.data());
        }
        benchmark::DoNotOptimize(yuyv.data());
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetLabel(toFrame ? "RGBA to frame" : "frame to RGBA");
}
} // namespace

BENCHMARK(BM_RowsInCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbaToFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameToRgba)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
