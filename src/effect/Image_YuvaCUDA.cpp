/*
 * Converts a frame between two layouts, in both directions, for one field or for the whole frame:
 * a packed YUYV plane with its own A8 alpha plane on one side, and four-channel YUVA on the other.
 * Both starters follow the same steps. FieldRowsOf picks the rows of the pass, FieldStart moves
 * each plane's base pointer to the first of those rows, and each byte stride is scaled by the row
 * step and turned into an element count. The argument record then either runs on the calling
 * thread through RunCpuRows or is queued as a kernel launch on the stream.
 */
#include "effect/Image_YuvaCUDA.h"

#include "effect/Image_YuvaCUDA_Pixel.h"
#include "effect/KernelRunners.h"
#include "effect/Kernels.h"
#include "gpu/Device.h"

namespace {
// Moves base forward by stride * firstRow bytes. The product is formed in long long, so a large
// stride times a late row cannot overflow int before the unsigned add.
template <class T> T* FieldStart(T* base, int stride, const SFieldRows& rows) {
    return reinterpret_cast<T*>(
        reinterpret_cast<std::uintptr_t>(base) +
        static_cast<std::uintptr_t>(static_cast<long long>(stride) * rows.firstRow));
}
} // namespace

bool Image_YuvaCUDA_StartConvert_fromYuyvA8(std::uint8_t* dstYuva, int dstYuvaStride,
                                            const std::uint8_t* srcYuyv, int srcYuyvStride,
                                            const std::uint8_t* srcA8, int srcA8Stride,
                                            const FrameGeometry& geometry, int fieldMode,
                                            gpu::StreamHandle stream, bool cpu) {
    const SFieldRows rows = FieldRowsOf(geometry, fieldMode);
    SConvertYuyvA8ToYuvaArgs args;
    args.pDstYUVA = reinterpret_cast<SYuva*>(FieldStart(dstYuva, dstYuvaStride, rows));
    // The row step in elements is the byte stride times pitchFactor, divided by 4 here and by 2
    // for the alpha plane. For example, a 3840-byte stride with pitchFactor 2 gives 1920.
    args.dstYUVA_stride_elementCount = dstYuvaStride * rows.pitchFactor / 4;
    args.pSrcYUYV = reinterpret_cast<const SYuyv*>(FieldStart(srcYuyv, srcYuyvStride, rows));
    args.srcYUYV_stride_elementCount = srcYuyvStride * rows.pitchFactor / 4;
    args.pSrcA8A8 = reinterpret_cast<const SA8A8*>(FieldStart(srcA8, srcA8Stride, rows));
    args.srcA8A8_stride_elementCount = srcA8Stride * rows.pitchFactor / 2;
    // Each YUYV element holds two pixels, so width 1920 gives 960 and width 1921 also gives 960. A
    // width of zero or less gives no columns.
    args.width_per2 = geometry.width > 0 ? geometry.width / 2 : 0;
    args.height = rows.rowCount;
    if (cpu) {
        RunCpuRows<KConvertYuyvA8ToYuva>(args);
        return true;
    }
    // A refused launch is not reported here: queued work reports at the stream's next sync.
    gpu::LaunchKernel(kKernel_ConvertYuyvA8_toYUVA, SharedGrid(args.width_per2, args.height),
                      SharedBlock(), stream, args);
    // Both paths return true. On the GPU path the converted data is ready only once the stream has
    // been synchronised.
    return true;
}

// Mirrors the conversion above. It writes the YUYV and A8 planes from one YUVA source and passes
// cutRenderResultToSafeColor to the kernel unchanged.
bool Image_YuvaCUDA_StartConvert_toYuyvA8(std::uint8_t* dstYuyv, int dstYuyvStride,
                                          std::uint8_t* dstA8, int dstA8Stride,
                                          const std::uint8_t* srcYuva, int srcYuvaStride,
                                          const FrameGeometry& geometry, int fieldMode,
                                          gpu::StreamHandle stream, int cutRenderResultToSafeColor,
                                          bool cpu) {
    const SFieldRows rows = FieldRowsOf(geometry, fieldMode);
    SConvertYuvaToYuyvA8Args args;
    args.pDstYUYV = reinterpret_cast<SYuyv*>(FieldStart(dstYuyv, dstYuyvStride, rows));
    args.dstYUYV_stride_elementCount = dstYuyvStride * rows.pitchFactor / 4;
    args.pDstA8A8 = reinterpret_cast<SA8A8*>(FieldStart(dstA8, dstA8Stride, rows));
    args.dstA8A8_stride_elementCount = dstA8Stride * rows.pitchFactor / 2;
    args.pSrcYUVA = reinterpret_cast<const SYuva*>(FieldStart(srcYuva, srcYuvaStride, rows));
    args.srcYUVA_stride_elementCount = srcYuvaStride * rows.pitchFactor / 4;
    args.cutRenderResultToSafeColor = cutRenderResultToSafeColor;
    args.width_per2 = geometry.width > 0 ? geometry.width / 2 : 0;
    args.height = rows.rowCount;
    if (cpu) {
        RunCpuRows<KConvertYuvaToYuyvA8>(args);
        return true;
    }
    gpu::LaunchKernel(kKernel_ConvertYUVA_toYuyvA8, SharedGrid(args.width_per2, args.height),
                      SharedBlock(), stream, args);
    return true;
}
