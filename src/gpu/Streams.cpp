/*
 * Non-blocking flushes for the kernel, upload and download streams, a pitched two-dimensional
 * copy, and the block count for one-dimensional launches. Each function takes a cpu flag: when it
 * is set, flushes succeed without touching the device and copies run as row copies on the host.
 * Failures are logged and returned as false.
 */
#include "gpu/Streams.h"

#include "gpu/CudaContext.h"
#include "gpu/Device.h"
#include "log/Log.h"

#include <cstring>

namespace {
// Done (0) and not ready (34) both mean the stream took what was queued.
bool QueryOk(int result) {
    return result == gpu::kDeviceSuccess || result == gpu::kDeviceErrorNotReady;
}
} // namespace

bool FlushK(bool cpu) {
    if (cpu)
        return true;
    gpu::StreamHandle stream = nullptr;
    if (!GetStreamK(&stream)) {
        LogWrite("GetStream FlushK NG", "E", __LINE__);
        return false;
    }
    // A launch error left by an earlier kernel is reported ahead of the stream state. The stream
    // is queried only when no such error is pending.
    int result = gpu::TakePendingLaunchError();
    if (result == gpu::kDeviceSuccess)
        result = gpu::Device().StreamQuery(stream);
    if (!QueryOk(result)) {
        LogWrite1(result, "cudaStreamQuery FlushK NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool FlushHtoD(bool cpu) {
    if (cpu)
        return true;
    gpu::StreamHandle stream = nullptr;
    if (!GetStreamHtoD(&stream)) {
        LogWrite("GetStream FlushHtoD NG", "E", __LINE__);
        return false;
    }
    const int result = gpu::Device().StreamQuery(stream);
    if (!QueryOk(result)) {
        LogWrite1(result, "cudaStreamQuery FlushHtoD NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool FlushDtoH(bool cpu) {
    if (cpu)
        return true;
    gpu::StreamHandle stream = nullptr;
    if (!GetStreamDtoH(&stream)) {
        LogWrite("GetStream FlushDtoH NG", "E", __LINE__);
        return false;
    }
    const int result = gpu::Device().StreamQuery(stream);
    if (!QueryOk(result)) {
        LogWrite1(result, "cudaStreamQuery FlushDtoH NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool Memcpy2DAsync(void* dst, std::size_t dstPitch, const void* src, std::size_t srcPitch,
                   std::size_t bytesPerRow, std::size_t rows, gpu::MemcpyKind kind,
                   gpu::StreamHandle stream, bool cpu) {
    if (cpu) {
        auto* to = static_cast<std::uint8_t*>(dst);
        const auto* from = static_cast<const std::uint8_t*>(src);
        // Rows are copied one by one because the pitches may differ. With srcPitch 12, dstPitch 16
        // and bytesPerRow 10, row 2 copies source bytes 24..33 to destination bytes 32..41. kind
        // and stream are unused on this path.
        for (std::size_t row = 0; row < rows; ++row)
            std::memcpy(to + row * dstPitch, from + row * srcPitch, bytesPerRow);
        return true;
    }
    const int result =
        gpu::Device().Memcpy2DAsync(dst, dstPitch, src, srcPitch, bytesPerRow, rows, kind, stream);
    if (result != 0) {
        LogWrite1(result, "Memcpy2DAsync NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool GetBlockCount_fromPixelCount(int pixels, int threadsPerBlock, int* blockCount) {
    // blockCount is left untouched when the thread count is rejected.
    if (threadsPerBlock > 512 || threadsPerBlock <= 0) {
        LogWrite1(threadsPerBlock, "GetBlockCount_fromPixelCount NG", "E", __LINE__);
        return false;
    }
    // Rounds up: 1000 pixels at 256 threads gives (1000 + 255) / 256 = 4 blocks. The sum is done
    // in long long so that pixels near INT_MAX cannot overflow. Zero or negative pixels give 0
    // blocks and still succeed.
    const long long count =
        pixels > 0 ? (static_cast<long long>(pixels) + threadsPerBlock - 1) / threadsPerBlock : 0;
    *blockCount = static_cast<int>(count);
    return true;
}
