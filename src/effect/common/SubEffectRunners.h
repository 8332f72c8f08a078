#pragma once
// Launch helpers of the image operations: bind a YUVA source view to a named texture, describe it
// to the per-pixel routine, and run a kernel on the GPU stream or as the CPU row loop.
#include "effect/common/KernelRunners.h"
#include "effect/common/KernelThread.h"
#include "effect/common/TextureRef.h"
#include "gpu/Device.h"
#include "gpu/Texture2D.h"
#include "pixel/FieldView.h"

#include <cstdint>

// The view's texture as a routine reads it: through the texture object on a device, from the
// view itself on the CPU.
inline STextureRef TextureRefOf(const CTexture2D* texture, const void* base, int pitchBytes,
                                int width, int height, gpu::TextureFormat format,
                                gpu::TextureFilterMode filter, gpu::TextureReadMode read) {
    STextureRef ref = CpuTextureOf(base, pitchBytes, width, height, format, filter, read);
    ref.handle = texture ? texture->Handle() : 0;
    return ref;
}

// The CPU path with a chosen fetch policy: a parallel loop over the rows y = 0 .. H - 1.
template <class K, class Tex> void RunCpuRowsWith(const typename K::Args& args) {
    tbb::parallel_for(tbb::blocked_range<int>(0, K::Height(args)),
                      [&](const tbb::blocked_range<int>& rows) {
                          // A private copy: the pixel stores (bytes) cannot alias it, so the
                          // arguments stay in registers across the row.
                          const typename K::Args local = args;
                          const int width = K::Width(local);
                          for (int y = rows.begin(); y != rows.end(); ++y)
                              for (int x = 0; x < width; ++x)
                                  K::template Pixel<Tex, ExactMath>(local, x, y);
                      });
}

// Queues K over the shared geometry (a refused launch shows at the stream's next sync).
template <class K>
void LaunchShared(const gpu::KernelInfo& kernel, const typename K::Args& args,
                  gpu::StreamHandle stream) {
    gpu::LaunchKernel(kernel, SharedGrid(K::Width(args), K::Height(args)), SharedBlock(), stream,
                      args);
}
