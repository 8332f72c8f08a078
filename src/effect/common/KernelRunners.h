#pragma once
// The host-side runners of a kernel (see KernelThread.h): the software device's block runner and
// the CPU path's parallel row loop. KernelInfoOf<K> describes K to the devices.
#include "effect/common/CpuTextures.h"
#include "effect/common/KernelThread.h"
#include "effect/common/SimTextures.h"
#include "gpu/KernelInfo.h"
#include "pixel/MathPolicy.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

// Every thread of one block, as the GPU would run them.
template <class K>
void SimKernelBlock(const void* args, gpu::Dim3, gpu::Dim3 blockDim, gpu::Dim3 blockIdx) {
    const auto& a = *static_cast<const typename K::Args*>(args);
    for (unsigned tz = 0; tz < blockDim.z; ++tz)
        for (unsigned ty = 0; ty < blockDim.y; ++ty)
            for (unsigned tx = 0; tx < blockDim.x; ++tx)
                KernelThread<K, SimTextures, ExactMath>(
                    a, static_cast<int>(blockIdx.x * blockDim.x + tx),
                    static_cast<int>(blockIdx.y * blockDim.y + ty));
}

// One row of the CPU path: x = 0 .. W - 1 in order. The same loop is compiled twice, for the
// baseline processor and for AVX2, and the row loops pick one at run time; the arithmetic is the
// same, only the width of the vector code the compiler makes of it differs.
template <class K> void CpuKernelRowBaseline(const typename K::Args& args, int y) {
    const int width = K::Width(args);
    for (int x = 0; x < width; ++x)
        K::template Pixel<CpuTextures, ExactMath>(args, x, y);
}

template <class K>
__attribute__((target("avx2"))) void CpuKernelRowAvx2(const typename K::Args& args, int y) {
    const int width = K::Width(args);
    for (int x = 0; x < width; ++x)
        K::template Pixel<CpuTextures, ExactMath>(args, x, y);
}

inline bool CpuRowsUseAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

template <class K> void CpuKernelRow(const typename K::Args& args, int y) {
    if (CpuRowsUseAvx2())
        CpuKernelRowAvx2<K>(args, y);
    else
        CpuKernelRowBaseline<K>(args, y);
}

// The CPU path: a parallel loop over the rows y = 0 .. H - 1.
template <class K> void RunCpuRows(const typename K::Args& args) {
    const bool avx2 = CpuRowsUseAvx2();
    tbb::parallel_for(tbb::blocked_range<int>(0, K::Height(args)),
                      [&](const tbb::blocked_range<int>& rows) {
                          for (int y = rows.begin(); y != rows.end(); ++y) {
                              if (avx2)
                                  CpuKernelRowAvx2<K>(args, y);
                              else
                                  CpuKernelRowBaseline<K>(args, y);
                          }
                      });
}

// The CPU path on the calling thread alone: rows outer, columns inner.
template <class K> void RunCpuRowsSerial(const typename K::Args& args) {
    const int height = K::Height(args);
    for (int y = 0; y < height; ++y)
        CpuKernelRow<K>(args, y);
}
