/*
 * Allocates and frees a job's image blocks and queues copies of one field's rows between those
 * blocks and the pinned host blocks. On the CPU path a block lives in 64-byte-aligned ordinary
 * memory, and otherwise in pitched device memory. AlcBlks makes the YUYV, A8 and original blocks,
 * then as many work and persistent YUVA blocks as the buffer plan asks for. FreeBlks releases
 * blocks according to a mode. Each transfer function checks that the block and the pinned buffers
 * have the same size, takes the upload or download stream, cuts the field's rows to both sides
 * with TransferOf and queues Memcpy2DAsync.
 */
#include "gpu/GpuBlocks.h"

#include "gpu/BufferPlan.h"
#include "gpu/CudaContext.h"
#include "gpu/Device.h"
#include "gpu/PinnedBlocks.h"
#include "gpu/RenderResources.h"
#include "gpu/Streams.h"
#include "log/Log.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
// Used only to choose the log text when a device free fails.
enum class BlockKind { kA8, kYuyv, kYuva };

// Releases one block if the free mode covers it; the block is empty afterwards either way.
bool FreeMem(SImageBlock& block, int mode, BlockKind kind) {
    // An empty block needs no release, so freeing the same block a second time returns true at
    // once.
    if (block.IsEmpty())
        return true;
    // Ordinary memory goes back to std::free, which pairs with aligned_alloc in AlcGpu. A mode
    // that covers only device memory leaves the block in place and still reports success.
    if (block.inOrdinaryMemory) {
        if (mode == kFreeOrdinaryOnly || mode == kFreeBoth) {
            std::free(block.data);
            block = SImageBlock{};
        }
        return true;
    }
    if (mode != kFreeDeviceOnly && mode != kFreeBoth)
        return true;
    const int result = gpu::Device().Free(block.data);
    // The block is emptied even when Free fails, so the same pointer is never freed twice. Only
    // the log lines and the false result record the failure.
    block = SImageBlock{};
    if (result == 0)
        return true;
    switch (kind) {
    case BlockKind::kA8:
        LogWrite1(result, "cuFree @A8:FreeGpu NG", "E", __LINE__);
        LogWrite("FreeGpu @A8:FreeMem NG", "E", __LINE__);
        break;
    case BlockKind::kYuyv:
        LogWrite1(result, "cuFree @YUYV:FreeGpu NG", "E", __LINE__);
        LogWrite("FreeGpu @YUYV:FreeMem NG", "E", __LINE__);
        break;
    case BlockKind::kYuva:
        LogWrite1(result, "cuFree @YUVA:FreeGpu NG", "E", __LINE__);
        LogWrite("FreeGpu @YUVA:FreeMem NG", "E", __LINE__);
        break;
    }
    return false;
}

// Releases a list by mode; blocks the mode does not cover stay in the list, in order.
bool FreeList(std::vector<SImageBlock>& list, int mode, const char* failText, int line) {
    bool ok = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Every block is tried even after a failure, and the failing index is logged after
        // FreeMem's own lines.
        if (!FreeMem(list[i], mode, BlockKind::kYuva)) {
            LogWrite1(static_cast<std::int32_t>(i), failText, "E", line);
            ok = false;
        }
    }
    // Freed blocks and failed device frees are both empty by now and drop out. Blocks the mode did
    // not cover keep their place in the list.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const SImageBlock& block) { return block.IsEmpty(); }),
               list.end());
    return ok;
}

// Narrows a 64-bit size for the int log arguments; for example 3000000000 is logged as INT_MAX
// rather than as a wrapped negative number.
int Clamp32(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The field's rows of a transfer, cut to the blocks on both sides.
struct Transfer {
    // Byte offsets of the field's first row, in the device block and in the pinned buffer.
    long long deviceOffset;
    long long pinnedOffset;
    // These pitches are multiplied by pitchFactor, so each copied row steps over the rows of the
    // other field.
    int devicePitch;
    int pinnedPitch;
    int bytesPerRow;
    int rows;
};

Transfer TransferOf(const SImageBlock& block, int pinnedPitch, int pinnedHeight,
                    const FrameGeometry& geometry, int fieldMode, int bytesPerPixel) {
    SFieldRows rows = FieldRowsOf(geometry, fieldMode);
    // Counts the rows firstRow, firstRow+pitchFactor and so on that lie below the smaller of the
    // two heights. For example, height 1080 with firstRow 1 and pitchFactor 2 gives (1080-1+1)/2 =
    // 540 rows, rows 1 to 1079. A first row at or past the limit gives 0 rows.
    const int limit = std::min(block.height, pinnedHeight);
    const int fit = limit > rows.firstRow
                        ? (limit - rows.firstRow + rows.pitchFactor - 1) / rows.pitchFactor
                        : 0;
    rows.rowCount = std::min(rows.rowCount, fit);
    // The upper clamp of INT_MAX/4 keeps width*bytesPerPixel within int for up to 4 bytes per
    // pixel, and a negative width becomes 0.
    const int width = std::clamp(std::min(geometry.width, block.width), 0, INT_MAX / 4);
    Transfer t;
    t.deviceOffset = static_cast<long long>(rows.firstRow) * block.pitch;
    t.pinnedOffset = static_cast<long long>(rows.firstRow) * pinnedPitch;
    t.devicePitch = block.pitch * rows.pitchFactor;
    t.pinnedPitch = pinnedPitch * rows.pitchFactor;
    // Capping at both pitches keeps each copied row inside its line on both sides.
    t.bytesPerRow = std::min({width * bytesPerPixel, block.pitch, pinnedPitch});
    t.rows = rows.rowCount;
    return t;
}

// Compares only width and height; the pitches may differ, and TransferOf handles each side's pitch
// separately.
bool SameSize(const SImageBlock& block, const CPinnedBlocks& pinned) {
    return block.width == pinned.width && block.height == pinned.height;
}
} // namespace

bool AlcGpu(SImageBlock& block, int width, int height, int bytesPerPixel, bool cpu) {
    // The old contents are freed in either kind of memory first, so reallocating a block does not
    // leak it. FreeMem leaves the block empty whatever its result.
    if (!block.IsEmpty())
        FreeMem(block, kFreeBoth, BlockKind::kYuva);
    const long long rowBytes = static_cast<long long>(width) * bytesPerPixel;
    if (cpu) {
        // Rounds the row up to a multiple of 64; for example width 1921 at 2 bytes per pixel gives
        // rowBytes 3842 and pitch 3904. The size pitch*height is then a multiple of 64, as
        // aligned_alloc requires.
        const long long pitch = (rowBytes + 63) / 64 * 64;
        void* memory = nullptr;
        // Zero or negative sizes, and sizes that do not fit in int, are refused: memory stays null
        // and the log path below runs.
        if (width > 0 && height > 0 && pitch <= INT_MAX && pitch * height <= INT_MAX)
            memory = std::aligned_alloc(64, static_cast<std::size_t>(pitch * height));
        if (!memory) {
            LogWrite3(Clamp32(rowBytes), Clamp32(pitch), height, "malloc@AlcGpu NG", "E", __LINE__);
            return false;
        }
        block = SImageBlock{1, static_cast<std::uint8_t*>(memory), static_cast<int>(pitch), width,
                            height};
        return true;
    }
    void* memory = nullptr;
    std::size_t pitch = 0;
    // Starts as invalid-value so that bad sizes take the same log path as a failed allocation
    // without calling the device.
    int result = gpu::kDeviceErrorInvalidValue;
    if (width > 0 && height > 0 && rowBytes <= INT_MAX)
        result = gpu::Device().MallocPitch(&memory, &pitch, static_cast<std::size_t>(rowBytes),
                                           static_cast<std::size_t>(height));
    // The pitch is stored in the block through an int cast, so a larger pitch is given back to the
    // device and reported as an invalid pitch.
    if (result == 0 && pitch > static_cast<std::size_t>(INT_MAX)) {
        gpu::Device().Free(memory);
        result = gpu::kDeviceErrorInvalidPitchValue;
    }
    if (result != 0) {
        LogWrite3(result, Clamp32(rowBytes), height, "cuAlcP@AlcGpu NG", "E", __LINE__);
        return false;
    }
    block =
        SImageBlock{0, static_cast<std::uint8_t*>(memory), static_cast<int>(pitch), width, height};
    return true;
}

bool AlcGpuYUVA(SImageBlock& block, int width, int height, bool cpu) {
    // YUVA blocks use 4 bytes per pixel.
    if (!AlcGpu(block, width, height, 4, cpu)) {
        LogWrite2(width, height, "AlcGpuYUVA@AlcBlks NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool AlcBlks(CGpuBlocks& blocks, int width, int height, gpu::IBufferPlan& plan, bool cpu) {
    // If a step fails, the blocks made before it stay allocated in blocks, where FreeBlks can
    // release them.
    if (!AlcGpu(blocks.yuyv, width, height, 2, cpu)) {
        LogWrite2(width, height, "AlcGpu YUYV AlcBlks NG", "E", __LINE__);
        return false;
    }
    if (!AlcGpu(blocks.a8, width, height, 1, cpu)) {
        LogWrite2(width, height, "AlcGpu A8 AlcBlks NG", "E", __LINE__);
        return false;
    }
    if (!AlcGpuYUVA(blocks.org, width, height, cpu)) {
        LogWrite("AlcGpu org AlcBlks NG", "E", __LINE__);
        return false;
    }
    int workCount = 0;
    if (!plan.GetMaxWBufCnt(&workCount)) {
        LogWrite("GetMaxWBuf AlcBlks NG", "E", __LINE__);
        return false;
    }
    // Work blocks are appended to the list, unlike the single blocks that AlcGpu replaces, so a
    // second call without freeing makes the list longer.
    for (int i = 0; i < workCount; ++i) {
        SImageBlock block;
        if (!AlcGpuYUVA(block, width, height, cpu)) {
            LogWrite3(i, width, height, "AlcGpu work AlcBlks NG", "E", __LINE__);
            return false;
        }
        blocks.work.push_back(block);
    }
    int persistentCount = 0;
    if (!plan.DecidePBufIDs(&persistentCount)) {
        LogWrite("DecidePBufID AlcBlks NG", "E", __LINE__);
        return false;
    }
    // Persistent blocks are appended in the same way, as many as the plan's count.
    for (int i = 0; i < persistentCount; ++i) {
        SImageBlock block;
        if (!AlcGpuYUVA(block, width, height, cpu)) {
            LogWrite3(i, width, height, "AlcGpu P AlcBlks NG", "E", __LINE__);
            return false;
        }
        blocks.p.push_back(block);
    }
    return true;
}

bool FreeBlks(CGpuBlocks& blocks, int mode) {
    bool ok = true;
    // Every kind is attempted even after a failure, so one bad free does not leave the rest
    // allocated; the result is false if any free failed.
    if (!FreeMem(blocks.yuyv, mode, BlockKind::kYuyv)) {
        LogWrite("FreeYuyvSR@FreeBlks NG", "E", __LINE__);
        ok = false;
    }
    if (!FreeMem(blocks.a8, mode, BlockKind::kA8)) {
        LogWrite("FreeA8SR@FreeBlks NG", "E", __LINE__);
        ok = false;
    }
    if (!FreeMem(blocks.org, mode, BlockKind::kYuva)) {
        LogWrite("FreeOrg@FreeBlks NG", "E", __LINE__);
        ok = false;
    }
    if (!FreeList(blocks.work, mode, "FreeWork@FreeBlks NG", __LINE__))
        ok = false;
    if (!FreeList(blocks.p, mode, "FreeP@FreeBlks NG", __LINE__))
        ok = false;
    return ok;
}

bool StartSendA8(SImageBlock& a8Block, const CPinnedBlocks& pinned, const FrameGeometry& geometry,
                 int fieldMode, bool cpu) {
    // Refused before any stream work, even though TransferOf would also cut the copy to the
    // smaller side.
    if (!SameSize(a8Block, pinned)) {
        LogWrite4(a8Block.width, a8Block.height, pinned.width, pinned.height,
                  "!SameSize @A8:StartSendA8", "E", __LINE__);
        return false;
    }
    gpu::StreamHandle stream = nullptr;
    // On the CPU path no stream is fetched, and the null stream goes to Memcpy2DAsync together
    // with cpu.
    if (!cpu && !GetStreamHtoD(&stream)) {
        LogWrite("GetStrmHD @A8:StartSendA8 NG", "E", __LINE__);
        return false;
    }
    const Transfer t = TransferOf(a8Block, pinned.a8Pitch, pinned.height, geometry, fieldMode, 1);
    // The upload is queued on the upload stream, so an HDA8Comp recorded afterwards on that stream
    // marks the point where it finishes.
    if (!Memcpy2DAsync(a8Block.data + t.deviceOffset, t.devicePitch, pinned.a8 + t.pinnedOffset,
                       t.pinnedPitch, t.bytesPerRow, t.rows, gpu::MemcpyKind::kHostToDevice, stream,
                       cpu)) {
        LogWrite6(t.devicePitch, t.pinnedPitch, a8Block.width, t.rows, fieldMode, 0,
                  "MemcpyAsync @A8:StartSendA8 NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool StartRecvA8(SImageBlock& a8Block, CPinnedBlocks& pinned, const FrameGeometry& geometry,
                 int fieldMode, bool cpu) {
    if (!SameSize(a8Block, pinned)) {
        LogWrite4(a8Block.width, a8Block.height, pinned.width, pinned.height,
                  "!SameSize @A8:StartRecvA8", "E", __LINE__);
        return false;
    }
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamDtoH(&stream)) {
        LogWrite("GetStrmDH @A8:StartRecvA8 NG", "E", __LINE__);
        return false;
    }
    const Transfer t = TransferOf(a8Block, pinned.a8Pitch, pinned.height, geometry, fieldMode, 1);
    // The direction is reversed here: the pinned A8 buffer is the destination, and DHA8Comp
    // recorded after this copy is what CpuWaitDHA8 waits for.
    if (!Memcpy2DAsync(pinned.a8 + t.pinnedOffset, t.pinnedPitch, a8Block.data + t.deviceOffset,
                       t.devicePitch, t.bytesPerRow, t.rows, gpu::MemcpyKind::kDeviceToHost, stream,
                       cpu)) {
        LogWrite6(t.pinnedPitch, t.devicePitch, a8Block.width, t.rows, fieldMode, 0,
                  "MemcpyAsync @A8:StartRecvA8 NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool StartSendYuyv(SImageBlock& yuyvBlock, const CPinnedBlocks& pinned,
                   const FrameGeometry& geometry, int fieldMode, bool cpu) {
    if (!SameSize(yuyvBlock, pinned)) {
        LogWrite4(yuyvBlock.width, yuyvBlock.height, pinned.width, pinned.height,
                  "!SameSize @YUYV:StartSendA8", "E", __LINE__);
        return false;
    }
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamHtoD(&stream)) {
        LogWrite("GetStrmHD @YUYV:StartSendA8 NG", "E", __LINE__);
        return false;
    }
    const Transfer t =
        TransferOf(yuyvBlock, pinned.yuyvPitch, pinned.height, geometry, fieldMode, 2);
    if (!Memcpy2DAsync(yuyvBlock.data + t.deviceOffset, t.devicePitch, pinned.yuyv + t.pinnedOffset,
                       t.pinnedPitch, t.bytesPerRow, t.rows, gpu::MemcpyKind::kHostToDevice, stream,
                       cpu)) {
        LogWrite6(t.devicePitch, t.pinnedPitch, yuyvBlock.width, t.rows, fieldMode, 0,
                  "MemcpyAsync @YUYV:StartSendA8 NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool StartRecvYuyv(SImageBlock& yuyvBlock, CPinnedBlocks& pinned, const FrameGeometry& geometry,
                   int fieldMode, bool cpu) {
    if (!SameSize(yuyvBlock, pinned)) {
        LogWrite4(yuyvBlock.width, yuyvBlock.height, pinned.width, pinned.height,
                  "!SameSize @YUYV:StartRecvA8", "E", __LINE__);
        return false;
    }
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamDtoH(&stream)) {
        LogWrite("GetStrmDH @YUYV:StartRecvA8 NG", "E", __LINE__);
        return false;
    }
    const Transfer t =
        TransferOf(yuyvBlock, pinned.yuyvPitch, pinned.height, geometry, fieldMode, 2);
    // This download fills pinned.yuyv; a later DHYuvComp on the same stream lets CpuWaitDHYuyv
    // wait for it.
    if (!Memcpy2DAsync(pinned.yuyv + t.pinnedOffset, t.pinnedPitch, yuyvBlock.data + t.deviceOffset,
                       t.devicePitch, t.bytesPerRow, t.rows, gpu::MemcpyKind::kDeviceToHost, stream,
                       cpu)) {
        LogWrite6(t.pinnedPitch, t.devicePitch, yuyvBlock.width, t.rows, fieldMode, 0,
                  "MemcpyAsync @YUYV:StartRecvA8 NG", "E", __LINE__);
        return false;
    }
    return true;
}
