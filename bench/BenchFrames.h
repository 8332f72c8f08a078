#pragma once
// Pieces every CPU benchmark of the image operations shares: a full-HD YUVA image, the per-pass
// record of a progressive frame and the check that a benchmark renders what it claims.
#include "effect/common/FrameParam.h"
#include "pixel/PixelFormats.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct YuvaImage {
    YuvaImage() : bytes(static_cast<std::size_t>(kWidth) * 4 * kHeight) {
        block = SImageBlock{1, bytes.data(), kWidth * 4, kWidth, kHeight};
    }
    std::vector<std::uint8_t> bytes;
    SImageBlock block;
};

inline FrameParam Progressive(int frame) {
    FrameParam fp;
    fp.frame = frame;
    fp.fieldMode = 2;
    fp.videoType = 2;
    fp.interlaced = 0;
    fp.fps = 30;
    return fp;
}

// When VMFX_BENCH_FRAMES names a folder, the benchmarks write their input frames there, so that
// bench/peers.sh feeds the very same frames to the filters it compares with.
inline void DumpBytes(const char* name, const std::uint8_t* data, std::size_t size) {
    const char* folder = std::getenv("VMFX_BENCH_FRAMES");
    if (!folder || !*folder)
        return;
    const std::string path = std::string(folder) + "/" + name;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (std::fwrite(data, 1, size, file) != size)
            std::fprintf(stderr, "could not write %s\n", path.c_str());
        std::fclose(file);
    }
}

// A YUVA image as planar Y, U, V and A (the yuva444p layout of ffmpeg).
inline void DumpYuvaPlanar(const char* name, const SImageBlock& block) {
    if (!std::getenv("VMFX_BENCH_FRAMES"))
        return;
    const std::size_t plane = static_cast<std::size_t>(block.width) * block.height;
    std::vector<std::uint8_t> planes(plane * 4);
    for (int y = 0; y < block.height; ++y) {
        const auto* row = block.data + static_cast<std::size_t>(block.pitch) * y;
        for (int x = 0; x < block.width; ++x)
            for (int c = 0; c < 4; ++c)
                planes[plane * c + static_cast<std::size_t>(y) * block.width + x] = row[x * 4 + c];
    }
    DumpBytes(name, planes.data(), planes.size());
}

// Share of the image's pixels with alpha above zero.
inline double CoveredShare(const SImageBlock& block) {
    std::size_t covered = 0;
    for (int y = 0; y < block.height; ++y) {
        const auto* row = block.data + static_cast<std::size_t>(block.pitch) * y;
        for (int x = 0; x < block.width; ++x)
            covered += row[x * 4 + 3] != 0;
    }
    return static_cast<double>(covered) / (static_cast<double>(block.width) * block.height);
}

// Once, before the timed loop, on the output of one untimed render: reports the covered share
// and fails the benchmark when nothing was drawn (a benchmark of an empty frame measures nothing).
inline bool CheckCovered(benchmark::State& state, bool rendered, const SImageBlock& output) {
    if (!rendered) {
        state.SkipWithError("render failed");
        return false;
    }
    const double share = CoveredShare(output);
    state.counters["covered"] = share;
    if (share <= 0.0) {
        state.SkipWithError("no output pixel covered");
        return false;
    }
    return true;
}
} // namespace bench
