/*
 * Blends an upper layer over a lower one into a destination on the field view chosen by fieldMode.
 * CAlphaBlend_AlphaBlend_NoRestrict builds one SAlphaBlendArgs and either runs
 * KAlphaBlendNoRestrict serially over CPU rows or launches the matching kernel on a shared grid.
 */
#include "effect/blend/AlphaBlend.h"

#include "effect/Kernels.h"
#include "effect/blend/AlphaBlend_Pixel.h"
#include "effect/common/KernelRunners.h"
#include "gpu/CudaContext.h"
#include "gpu/Device.h"
#include "log/Log.h"
#include "pixel/FieldView.h"

#include <algorithm>

bool CAlphaBlend_AlphaBlend_NoRestrict(const SImageBlock& dst, const SImageBlock& upper,
                                       const SImageBlock& lower, int fieldMode, bool cpu) {
    // Only the case where all three pointers are equal is rejected; the destination matching one
    // layer passes, since the pixel routine reads both layers before writing.
    if (dst.data == upper.data && dst.data == lower.data) {
        LogWrite("pDst=pSrcUpperLayer=pSrcLowerLayer", "E", __LINE__);
        return false;
    }
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStreamK ABlend NG", "E", __LINE__);
        return false;
    }
    // The field views replace each image's base, pitch and height, so the kernel sees the same
    // field in all three.
    const auto d = FieldViewOf(dst.data, dst.pitch, dst.width, dst.height, fieldMode);
    const auto u = FieldViewOf(upper.data, upper.pitch, upper.width, upper.height, fieldMode);
    const auto l = FieldViewOf(lower.data, lower.pitch, lower.width, lower.height, fieldMode);
    SAlphaBlendArgs args;
    args.pDst_YUVA = reinterpret_cast<SYuva*>(d.base);
    // These strides stay in bytes, because ByteRowOf in the pixel routine steps by bytes.
    args.dst_stride = d.pitchBytes;
    args.pSrcUpperLayer_YUVA = reinterpret_cast<const SYuva*>(u.base);
    args.srcUpperLayer_stride = u.pitchBytes;
    args.pSrcLowerLayer_YUVA = reinterpret_cast<const SYuva*>(l.base);
    args.srcLowerLayer_stride = l.pitchBytes;
    // Images of different sizes never lead outside any of them.
    args.width = std::min({d.width, u.width, l.width});
    args.height = std::min({d.height, u.height, l.height});
    if (cpu) {
        // On the CPU path no stream is fetched, and the call always returns true.
        RunCpuRowsSerial<KAlphaBlendNoRestrict>(args);
        return true;
    }
    gpu::LaunchKernel(kKernel_AlphaBlend_NoRestrict, SharedGrid(args.width, args.height),
                      SharedBlock(), stream, args);
    return true;
}
