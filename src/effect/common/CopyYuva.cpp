/*
 * Copies a YUVA view onto another, as parallel row copies on the CPU or as a kernel launch on the
 * given stream on the GPU.
 */
#include "effect/common/CopyYuva.h"

#include "effect/common/CopyYuva_Pixel.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"

#include <cstring>

VMFX_DEFINE_KERNEL_INFO(kKernel_CopyYUVA, kernel_CopyYUVA, KCopyYuva)

bool CopyYuvaView(std::uint8_t* dst, int dstStride, const std::uint8_t* src, int srcStride,
                  int width, int height, gpu::StreamHandle stream, bool cpu) {
    // An empty view has nothing to copy and counts as success.
    if (width <= 0 || height <= 0)
        return true;
    if (cpu) {
        tbb::parallel_for(tbb::blocked_range<int>(0, height),
                          [&](const tbb::blocked_range<int>& rows) {
                              // Each row copies width * 4 bytes; the stride is widened to long
                              // long so that large strides times row numbers do not overflow int.
                              for (int y = rows.begin(); y != rows.end(); ++y)
                                  std::memmove(dst + static_cast<long long>(dstStride) * y,
                                               src + static_cast<long long>(srcStride) * y,
                                               static_cast<std::size_t>(width) * 4);
                          });
        return true;
    }
    // The kernel receives the byte strides unchanged and indexes each row through them.
    SCopyYuvaArgs args{reinterpret_cast<SYuva*>(dst),
                       dstStride,
                       reinterpret_cast<const SYuva*>(src),
                       srcStride,
                       width,
                       height};
    LaunchShared<KCopyYuva>(kKernel_CopyYUVA, args, stream);
    return true;
}
