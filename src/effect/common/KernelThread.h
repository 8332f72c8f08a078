#pragma once
// The shape every kernel of the image operations shares. A kernel is a traits struct K with
//   using Args = ...;                                  // its argument record, fields in order
//   static VMFX_HD int Width(const Args&), Height(const Args&);   // the extent it covers
//   template <class Tex, class Math>
//   static VMFX_HD void Pixel(const Args&, int x, int y);          // the per-pixel routine
// The GPU kernel, the software device and the CPU row loop all run K::Pixel; only the texture
// fetch (Tex) and the maths policy (Math) differ between them.
#include "gpu/DeviceApi.h"
#include "pixel/Hd.h"

// Thread blocks of 32 x 4 threads; each thread handles one pixel (or pixel pair) at
// x = block x * 32 + thread x, y = block y * 4 + thread y.
inline constexpr unsigned kBlockWidth = 32;
inline constexpr unsigned kBlockHeight = 4;

inline gpu::Dim3 SharedBlock() {
    return gpu::Dim3{kBlockWidth, kBlockHeight, 1};
}
// ceil(W / 32) x ceil(H / 4) blocks.
inline gpu::Dim3 SharedGrid(int width, int height) {
    const unsigned w = width > 0 ? static_cast<unsigned>(width) : 0u;
    const unsigned h = height > 0 ? static_cast<unsigned>(height) : 0u;
    return gpu::Dim3{(w + kBlockWidth - 1) / kBlockWidth, (h + kBlockHeight - 1) / kBlockHeight, 1};
}

// One thread of the grid: threads beyond the extent do nothing.
template <class K, class Tex, class Math>
VMFX_HD void KernelThread(const typename K::Args& args, int x, int y) {
    if (x >= K::Width(args) || y >= K::Height(args))
        return;
    K::template Pixel<Tex, Math>(args, x, y);
}
