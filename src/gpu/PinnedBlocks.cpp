/*
 * Copies one field's rows between an editor frame's planes and the transfer buffers, converting
 * alpha between the frame's 16-bit A13 samples and one-byte A8, and releases those buffers by free
 * mode. Each transfer first cuts the field's rows with RowsWithin and the row width with PairBytes
 * or Pixels to what both the frame and the buffers hold. It then copies the rows in parallel
 * through ForEachRow. A row keeps the same row index in the frame and in the buffer, so the
 * buffers hold whole frames, not just one field. FreeBlocks zeroes a pitch once its buffer is
 * gone.
 */
#include "gpu/PinnedBlocks.h"

#include "abi/IHvxVideoFrame.h"
#include "gpu/Device.h"
#include "gpu/RenderResources.h"
#include "log/Log.h"
#include "pixel/AlphaRows.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// The field's rows, cut to what both the frame and the pinned buffers hold, so that a frame of
// another size never leads outside either.
SFieldRows RowsWithin(const FrameGeometry& geometry, int fieldMode, int frameHeight,
                      int pinnedHeight) {
    // Example: firstRow 1, pitchFactor 2 and limit 6 give fit = (6 - 1 + 1) / 2 = 3, so rows 1, 3
    // and 5, each below 6; a limit of 5 gives 2, so rows 1 and 3.
    SFieldRows rows = FieldRowsOf(geometry, fieldMode);
    const int limit = std::min(frameHeight, pinnedHeight);
    // A limit at or below the first row leaves no rows, which also covers a zero or negative frame
    // or buffer height.
    if (limit <= rows.firstRow) {
        rows.rowCount = 0;
    } else {
        const int fit = (limit - rows.firstRow + rows.pitchFactor - 1) / rows.pitchFactor;
        rows.rowCount = std::min(rows.rowCount, fit);
    }
    return rows;
}

// YUYV packs two pixels into four bytes, so an odd width drops its last pixel: width 1921 gives
// 960 * 4 = 3840 bytes. A non-positive width gives 0, and the memcpy then copies nothing.
int PairBytes(const FrameGeometry& geometry, int frameWidth, int pinnedWidth) {
    const int width = std::min({geometry.width, frameWidth, pinnedWidth});
    return width > 0 ? width / 2 * 4 : 0;
}

int Pixels(const FrameGeometry& geometry, int frameWidth, int pinnedWidth) {
    const int width = std::min({geometry.width, frameWidth, pinnedWidth});
    return width > 0 ? width : 0;
}

// The row number is built in long long, so row * pitch does not overflow int on tall, wide frames.
// Rows are independent, so they may finish in any order; a rowCount of 0 runs nothing.
template <class RowFn> void ForEachRow(const SFieldRows& rows, RowFn&& rowFn) {
    tbb::parallel_for(0, rows.rowCount, [&](int i) {
        rowFn(static_cast<long long>(rows.firstRow) + static_cast<long long>(i) * rows.pitchFactor);
    });
}
} // namespace

bool CPinnedBlocks::ConvFromHostYUV(IHvxVideoFrame* frame, const FrameGeometry& geometry,
                                    int fieldMode) {
    // A null frame and a frame without a YUYV plane both fail here.
    std::uint8_t* plane = frame ? frame->GetYuyvPlane() : nullptr;
    if (!plane) {
        LogWrite2(fieldMode, 0, "GetYuyvBuf @Pinned:ConvFromHostYUV NG", "E", __LINE__);
        return false;
    }
    const long long stride = frame->GetYuyvStride();
    // The byte count is also capped at the buffer pitch, so one row never runs into the next
    // buffer row.
    const int bytes = std::min(PairBytes(geometry, frame->GetWidth(), width), yuyvPitch);
    const SFieldRows rows = RowsWithin(geometry, fieldMode, frame->GetHeight(), height);
    std::uint8_t* pinnedRows = yuyv;
    const long long pitch = yuyvPitch;
    ForEachRow(rows, [&](long long row) {
        std::memcpy(pinnedRows + row * pitch, plane + row * stride,
                    static_cast<std::size_t>(bytes));
    });
    return true;
}

bool CPinnedBlocks::ConvFromHostA(IHvxVideoFrame* frame, const FrameGeometry& geometry,
                                  int fieldMode) {
    const std::uint16_t* plane = frame ? frame->GetAlphaPlane() : nullptr;
    // A null frame takes its size from the geometry, so the opaque fill still covers the field.
    const int frameWidth = frame ? frame->GetWidth() : geometry.width;
    const int frameHeight = frame ? frame->GetHeight() : geometry.height;
    const int pixels = std::min(Pixels(geometry, frameWidth, width), a8Pitch);
    const SFieldRows rows = RowsWithin(geometry, fieldMode, frameHeight, height);
    std::uint8_t* pinnedRows = a8;
    const long long pitch = a8Pitch;
    if (!plane) {
        // No alpha plane: the frame is opaque.
        ForEachRow(rows, [&](long long row) {
            std::memset(pinnedRows + row * pitch, 255, static_cast<std::size_t>(pixels));
        });
        return true;
    }
    // The stride is given in bytes and is halved to count 16-bit samples.
    const long long stride = frame->GetAlphaStride() / 2;
    const auto* alpha = reinterpret_cast<const std::int16_t*>(plane);
    ForEachRow(rows, [&](long long row) {
        ConvertA13RowToA8(pinnedRows + row * pitch, alpha + row * stride, pixels);
    });
    return true;
}

bool CPinnedBlocks::ConvToHostA(IHvxVideoFrame* frame, const FrameGeometry& geometry,
                                int fieldMode) {
    std::uint16_t* plane = frame ? frame->GetAlphaPlane() : nullptr;
    if (!plane) {
        LogWrite("GetABuf @Pinned:ConvToHostA NG", "E", __LINE__);
        // A missing alpha plane returns true, so the caller goes on with its other transfers.
        return true;
    }
    // The converter is given half the pixel count: width 1921 gives 960.
    const int pairs = std::min(Pixels(geometry, frame->GetWidth(), width), a8Pitch) / 2;
    const SFieldRows rows = RowsWithin(geometry, fieldMode, frame->GetHeight(), height);
    const long long stride = frame->GetAlphaStride() / 2;
    auto* alpha = reinterpret_cast<std::int16_t*>(plane);
    const std::uint8_t* pinnedRows = a8;
    const long long pitch = a8Pitch;
    ForEachRow(rows, [&](long long row) {
        ConvertA8RowToA13(alpha + row * stride, pinnedRows + row * pitch, pairs);
    });
    return true;
}

bool CPinnedBlocks::ConvToHostYUV(IHvxVideoFrame* frame, const FrameGeometry& geometry,
                                  int fieldMode) {
    std::uint8_t* plane = frame ? frame->GetYuyvPlane() : nullptr;
    if (!plane) {
        LogWrite2(fieldMode, 0, "GetYuyvBuf @Pinned:ConvToHostYUV NG", "E", __LINE__);
        return false;
    }
    const long long stride = frame->GetYuyvStride();
    const int bytes = std::min(PairBytes(geometry, frame->GetWidth(), width), yuyvPitch);
    const SFieldRows rows = RowsWithin(geometry, fieldMode, frame->GetHeight(), height);
    const std::uint8_t* pinnedRows = yuyv;
    const long long pitch = yuyvPitch;
    ForEachRow(rows, [&](long long row) {
        std::memcpy(plane + row * stride, pinnedRows + row * pitch,
                    static_cast<std::size_t>(bytes));
    });
    return true;
}

bool CPinnedBlocks::FreeBlocks(int mode) {
    bool ok = true;
    const auto release = [&](std::uint8_t*& buffer, const char* failText) {
        if (!buffer)
            return;
        // Ordinary-memory buffers are freed only by modes 1 and 2, page-locked ones only by modes
        // 0 and 2; any other mode leaves the pointer set.
        if (inOrdinaryMemory) {
            if (mode == kFreeOrdinaryOnly || mode == kFreeBoth) {
                std::free(buffer);
                buffer = nullptr;
            }
            return;
        }
        if (mode == kFreeDeviceOnly || mode == kFreeBoth) {
            const int result = gpu::Device().FreeHost(buffer);
            // The pointer is cleared even when FreeHost fails, so a later call does not release it
            // twice. The failure is logged, and false comes back only after both buffers have been
            // tried.
            buffer = nullptr;
            if (result != 0) {
                LogWrite1(result, "cuFreeHost @Pinned:FreePinned NG", "E", __LINE__);
                LogWrite1(mode, failText, "E", __LINE__);
                ok = false;
            }
        }
    };
    release(yuyv, "FreePinnedYUYV @Pinned:FreeBlocks NG");
    release(a8, "FreePinnedA8 @Pinned:FreeBlocks NG");
    // A pitch is zeroed only when its buffer is actually gone.
    if (!yuyv)
        yuyvPitch = 0;
    if (!a8)
        a8Pitch = 0;
    return ok;
}
