// The CPU path of the pipeline's border operations at 1920 x 1080: YUYV + A8 to YUVA, YUVA to
// YUYV + A8 with and without the Safe Color cut, the layer blend (single-threaded, as the CPU
// blend is) and the A13/A8 rows over a whole frame (scalar rule and the run-time vector path).
#include "effect/blend/AlphaBlend.h"
#include "effect/conversion/Image_YuvaCUDA.h"
#include "pixel/AlphaRows.h"
#include "pixel/PixelFormats.h"

#include "BenchFrames.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {
// These shadow nothing in namespace bench; inside this anonymous namespace the unqualified names
// resolve here, and every buffer size and row stride below is built from them.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Owns one block from std::aligned_alloc with 64-byte alignment, released in the destructor.
// aligned_alloc wants a size that is a multiple of the alignment, and every size used here is one:
// 1920 * 1080 = 2073600 = 64 * 32400, and the 2- and 4-byte-per-pixel sizes are multiples of that.
struct Buffer {
    explicit Buffer(std::size_t bytes)
        : data(static_cast<std::uint8_t*>(std::aligned_alloc(64, bytes))), size(bytes) {}
    ~Buffer() { std::free(data); }
    std::uint8_t* data;
    std::size_t size;
};

// Frame-sized buffers, filled once with legal premultiplied pixels and random bytes.
struct Frame {
    // The fixed seed makes every run build the same bytes, so the frames dumped for the peer
    // comparison match what is timed.
    Frame()
        : yuyv(kWidth * 2 * kHeight), a8(kWidth * kHeight), yuva(kWidth * 4 * kHeight),
          yuva2(kWidth * 4 * kHeight), out(kWidth * 4 * kHeight), a13(kWidth * 2 * kHeight) {
        std::mt19937 random(1);
        for (Buffer* b : {&yuyv, &a8, &a13})
            for (std::size_t i = 0; i < b->size; ++i)
                b->data[i] = static_cast<std::uint8_t>(random());
        for (Buffer* b : {&yuva, &yuva2})
            for (std::size_t i = 0; i < b->size; i += 4) {
                // Alpha is drawn before the colour so that the Y, U and V draws can be limited by
                // it through ClampYUV_byAlpha with a / 255 as the factor; a = 0 gives a factor of
                // 0.
                const std::uint8_t a = static_cast<std::uint8_t>(random());
                const SYuva p =
                    ClampYUV_byAlpha(SYuva{std::uint8_t(random()), std::uint8_t(random()),
                                           std::uint8_t(random()), a},
                                     a / 255.f);
                b->data[i] = p.y;
                b->data[i + 1] = p.u;
                b->data[i + 2] = p.v;
                b->data[i + 3] = p.a;
            }
        // Overwrites the random bytes just written to a13 with 16-bit values limited to 0..4096; a
        // draw of 5000, for example, becomes 5000 % 4097 = 903.
        auto* alpha = reinterpret_cast<std::int16_t*>(a13.data);
        for (int i = 0; i < kWidth * kHeight; ++i)
            alpha[i] = static_cast<std::int16_t>(random() % 4097);
        // These write nothing unless VMFX_BENCH_FRAMES is set; a13 and out are never dumped.
        bench::DumpBytes("border.yuyv422", yuyv.data, yuyv.size);
        bench::DumpBytes("border.gray", a8.data, a8.size);
        bench::DumpYuvaPlanar("border_upper.yuva444p",
                              SImageBlock{1, yuva.data, kWidth * 4, kWidth, kHeight});
        bench::DumpYuvaPlanar("border_lower.yuva444p",
                              SImageBlock{1, yuva2.data, kWidth * 4, kWidth, kHeight});
    }
    Buffer yuyv, a8, yuva, yuva2, out, a13;
};

// Built on the first call and shared by every benchmark in the run. Benchmarks write into out,
// yuyv, a8 and a13, so a later benchmark sees those buffers as earlier ones left them, not as
// first filled.
Frame& SharedFrame() {
    static Frame frame;
    return frame;
}

const FrameGeometry kGeometry{kWidth, kHeight, 0};

void BM_YuyvA8ToYuva(benchmark::State& state) {
    // Caps TBB at range(0) worker threads until this object is destroyed at the end of the
    // function, so the whole benchmark, the untimed render included, runs at that cap.
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, state.range(0));
    Frame& f = SharedFrame();
    auto convert = [&] {
        return Image_YuvaCUDA_StartConvert_fromYuyvA8(f.out.data, kWidth * 4, f.yuyv.data,
                                                      kWidth * 2, f.a8.data, kWidth, kGeometry,
                                                      kFieldModeFrame, nullptr, true);
    };
    // BM_CopyYuvaFrame is registered first and fills out with the upper YUVA frame; without this
    // clear, the covered check could pass on that copy instead of on the conversion's output.
    std::memset(f.out.data, 0, f.out.size);
    if (!bench::CheckCovered(state, convert(),
                             SImageBlock{1, f.out.data, kWidth * 4, kWidth, kHeight}))
        return;
    // The return value is ignored inside the timed loop; only the untimed call is checked.
    for (auto _ : state)
        convert();
}

void BM_YuvaToYuyvA8(benchmark::State& state) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, state.range(0));
    Frame& f = SharedFrame();
    // range(1) is the Safe Color flag: 0 off, 1 on, registered on only with two threads.
    const int safeColor = static_cast<int>(state.range(1));
    // Writes the shared yuyv and a8 buffers, the input of BM_YuyvA8ToYuva and later the a8 input
    // of the A8 to A13 rows; there is no covered check here.
    for (auto _ : state)
        Image_YuvaCUDA_StartConvert_toYuyvA8(f.yuyv.data, kWidth * 2, f.a8.data, kWidth,
                                             f.yuva.data, kWidth * 4, kGeometry, kFieldModeFrame,
                                             nullptr, safeColor, true);
}

// Takes no thread-count argument and sets no TBB cap.
void BM_AlphaBlend(benchmark::State& state) {
    Frame& f = SharedFrame();
    const SImageBlock upper{1, f.yuva.data, kWidth * 4, kWidth, kHeight};
    const SImageBlock lower{1, f.yuva2.data, kWidth * 4, kWidth, kHeight};
    const SImageBlock dst{1, f.out.data, kWidth * 4, kWidth, kHeight};
    std::memset(f.out.data, 0, f.out.size);
    if (!bench::CheckCovered(
            state, CAlphaBlend_AlphaBlend_NoRestrict(dst, upper, lower, kFieldModeFrame, true),
            dst))
        return;
    for (auto _ : state)
        CAlphaBlend_AlphaBlend_NoRestrict(dst, upper, lower, kFieldModeFrame, true);
}

// The rows as the transfers run them: a parallel loop over the frame's rows.
template <void (*Row)(std::uint8_t*, const std::int16_t*, int)>
void BM_A13ToA8(benchmark::State& state) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, state.range(0));
    Frame& f = SharedFrame();
    // The a13 buffer holds one int16 per pixel, so row y starts y * kWidth elements in.
    const auto* a13 = reinterpret_cast<const std::int16_t*>(f.a13.data);
    for (auto _ : state)
        tbb::parallel_for(0, kHeight, [&](int y) {
            Row(f.a8.data + static_cast<std::size_t>(y) * kWidth,
                a13 + static_cast<std::size_t>(y) * kWidth, kWidth);
        });
}

template <void (*Row)(std::int16_t*, const std::uint8_t*, int)>
void BM_A8ToA13(benchmark::State& state) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, state.range(0));
    Frame& f = SharedFrame();
    auto* a13 = reinterpret_cast<std::int16_t*>(f.a13.data);
    for (auto _ : state)
        tbb::parallel_for(0, kHeight, [&](int y) {
            // The count passed is kWidth / 2 = 960, while the A13 to A8 loop passes kWidth; both
            // loops still advance their row starts by kWidth per row.
            Row(a13 + static_cast<std::size_t>(y) * kWidth,
                f.a8.data + static_cast<std::size_t>(y) * kWidth, kWidth / 2);
        });
}

// A plain copy of one YUVA frame: the memory floor of a single-pass operation here.
void BM_CopyYuvaFrame(benchmark::State& state) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, state.range(0));
    Frame& f = SharedFrame();
    for (auto _ : state)
        tbb::parallel_for(0, kHeight, [&](int y) {
            std::memcpy(f.out.data + static_cast<std::size_t>(y) * kWidth * 4,
                        f.yuva.data + static_cast<std::size_t>(y) * kWidth * 4, kWidth * 4);
        });
}
} // namespace

// Benchmarks run in the order registered here. UseRealTime reports wall-clock time, which is what
// matters once the work is spread over several threads.
BENCHMARK(BM_CopyYuvaFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_YuyvA8ToYuva)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each pair is {threads, Safe Color}.
BENCHMARK(BM_YuvaToYuyvA8)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AlphaBlend)->Unit(benchmark::kMillisecond)->UseRealTime();
// The scalar rule is timed only at two threads; the dispatched row function is timed at one and
// two.
BENCHMARK_TEMPLATE(BM_A13ToA8, ConvertA13RowToA8_Scalar)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_A13ToA8, ConvertA13RowToA8)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_A8ToA13, ConvertA8RowToA13_Scalar)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_A8ToA13, ConvertA8RowToA13)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
