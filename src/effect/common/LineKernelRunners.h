#pragma once
// Kernels with one thread per line (a column or a row): K::Width is the number of lines, K::Height
// is 1, and K::Pixel(args, line, 0) runs the whole line. On the GPU they use blocks of 64 x 1 x 1
// threads; on the CPU a parallel loop over the lines.
#include "effect/common/KernelRunners.h"
#include "gpu/Device.h"
#include "gpu/Streams.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

inline constexpr int kLineBlockThreads = 64;

template <class K, class Tex> void RunCpuLinesWith(const typename K::Args& args) {
    tbb::parallel_for(tbb::blocked_range<int>(0, K::Width(args), 8),
                      [&](const tbb::blocked_range<int>& lines) {
                          for (int i = lines.begin(); i != lines.end(); ++i)
                              K::template Pixel<Tex, ExactMath>(args, i, 0);
                      });
}

// Queues K with ceil(lines / 64) blocks of 64 threads. Nothing is queued for no lines.
template <class K>
void LaunchLines(const gpu::KernelInfo& kernel, const typename K::Args& args,
                 gpu::StreamHandle stream) {
    int blocks = 0;
    if (K::Width(args) <= 0 ||
        !GetBlockCount_fromPixelCount(K::Width(args), kLineBlockThreads, &blocks))
        return;
    gpu::LaunchKernel(kernel, gpu::Dim3{static_cast<unsigned>(blocks), 1, 1},
                      gpu::Dim3{kLineBlockThreads, 1, 1}, stream, args);
}
