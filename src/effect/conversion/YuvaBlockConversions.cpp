/*
 * Runs the two border conversions on a render job's blocks: YUYV and A8 into the org YUVA block,
 * and the final YUVA block back into YUYV and A8. Each fetches the kernel stream only for device
 * work and limits the geometry to the smallest block involved. On a stream or conversion failure
 * it logs and returns false.
 */
#include "effect/conversion/YuvaBlockConversions.h"

#include "effect/conversion/Image_YuvaCUDA.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>

namespace {
// The conversions never reach past the smallest of the blocks involved.
FrameGeometry Within(const FrameGeometry& geometry, const SImageBlock& a, const SImageBlock& b,
                     const SImageBlock& c) {
    FrameGeometry g = geometry;
    // A 1920-wide geometry with blocks 1920, 1920 and 1280 wide converts 1280 columns; heights
    // shrink the same way.
    g.width = std::min({g.width, a.width, b.width, c.width});
    g.height = std::min({g.height, a.height, b.height, c.height});
    return g;
}
} // namespace

bool StartConvFrom(SImageBlock& org, const SImageBlock& yuyv, const SImageBlock& a8,
                   const FrameGeometry& geometry, int fieldMode, bool cpu) {
    // Stays null on the CPU path, where the conversion never uses it.
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStreakK @YUVA:StartConvFrom NG", "E", __LINE__);
        return false;
    }
    if (!Image_YuvaCUDA_StartConvert_fromYuyvA8(org.data, org.pitch, yuyv.data, yuyv.pitch, a8.data,
                                                a8.pitch, Within(geometry, org, yuyv, a8),
                                                fieldMode, stream, cpu)) {
        LogWrite("StartConvert @YUVA:StartConvFrom NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool StartConvTo(SImageBlock& yuyv, SImageBlock& a8, const SImageBlock& finalYuva,
                 const FrameGeometry& geometry, int fieldMode, int safeColor, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStreamK @YUVA:StartConvTo NG", "E", __LINE__);
        return false;
    }
    if (!Image_YuvaCUDA_StartConvert_toYuyvA8(
            yuyv.data, yuyv.pitch, a8.data, a8.pitch, finalYuva.data, finalYuva.pitch,
            Within(geometry, yuyv, a8, finalYuva), fieldMode, stream, safeColor, cpu)) {
        LogWrite("StartConv @YUVA:StartConvTo NG", "E", __LINE__);
        return false;
    }
    return true;
}
