#include "TestOperations.h"

#include "effect/SubEffectFactory.h"
#include "gpu/CudaContext.h"
#include "gpu/Device.h"
#include "gpu/KernelInfo.h"
#include "gpu/RenderResources.h"
#include "model/Effect.h"
#include "pixel/FieldView.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace rendertest {

// A function-local static is built on the first call, and C++ makes that first build thread-safe,
// so every operation and every hook reads and writes this one record.
SOperationRecord& Record() {
    static SOperationRecord record;
    return record;
}

namespace {
// The CPU loop and the simulated kernel share one argument block, and kTestKernel gives its size
// as the kernel's argument size. Pitches are in bytes and pixels are 4 bytes each.
struct SPixelArgs {
    std::uint8_t* dst;
    int dstPitch;
    const std::uint8_t* src;
    int srcPitch;
    int width;
    int height;
    int halve; // 0 copies
};

// Premultiplied around (16, 128, 128): halving the opacity halves every offset.
inline void PixelRule(const SPixelArgs& a, int x, int y) {
    // The size_t cast keeps y * pitch from overflowing int on tall images.
    const std::uint8_t* s = a.src + static_cast<std::size_t>(y) * a.srcPitch + 4 * x;
    std::uint8_t* d = a.dst + static_cast<std::size_t>(y) * a.dstPitch + 4 * x;
    if (!a.halve) {
        std::memcpy(d, s, 4);
        return;
    }
    // Integer division truncates toward zero, so an offset keeps its sign and results stay in
    // range. Example: s[0] = 216 gives 16 + 100 = 116, s[0] = 0 gives 16 - 8 = 8, s[1] = 127 gives
    // 128 + 0 = 128, and alpha 255 gives 127.
    d[0] = static_cast<std::uint8_t>(16 + (s[0] - 16) / 2);
    d[1] = static_cast<std::uint8_t>(128 + (s[1] - 128) / 2);
    d[2] = static_cast<std::uint8_t>(128 + (s[2] - 128) / 2);
    d[3] = static_cast<std::uint8_t>(s[3] / 2);
}

// Runs one block of the simulated launch. Each thread turns block and thread indices into a pixel,
// and the bounds check drops the threads that the rounded-up grid places past the right or bottom
// edge.
void SimBlock(const void* args, gpu::Dim3, gpu::Dim3 blockDim, gpu::Dim3 blockIdx) {
    const auto& a = *static_cast<const SPixelArgs*>(args);
    for (unsigned ty = 0; ty < blockDim.y; ++ty)
        for (unsigned tx = 0; tx < blockDim.x; ++tx) {
            const int x = static_cast<int>(blockIdx.x * blockDim.x + tx);
            const int y = static_cast<int>(blockIdx.y * blockDim.y + ty);
            if (x < a.width && y < a.height)
                PixelRule(a, x, y);
        }
}

const gpu::KernelInfo kTestKernel{"kernel_TestHalve", sizeof(SPixelArgs), &SimBlock, nullptr};

// Both views use the same field mode. The loop size comes from the destination view, so the source
// must be at least that large.
bool RunPixels(SImageBlock& dst, const SImageBlock& src, int fieldMode, bool halve, bool cpu) {
    const auto dv = FieldViewOf(dst.data, dst.pitch, dst.width, dst.height, fieldMode);
    const auto sv = FieldViewOf(src.data, src.pitch, src.width, src.height, fieldMode);
    const SPixelArgs args{dv.base,  dv.pitchBytes, sv.base,      sv.pitchBytes,
                          dv.width, dv.height,     halve ? 1 : 0};
    if (cpu) {
        // Rows are split across TBB workers. Each pixel depends only on its own source pixel, so
        // the workers need no synchronisation.
        tbb::parallel_for(tbb::blocked_range<int>(0, args.height),
                          [&](const tbb::blocked_range<int>& rows) {
                              for (int y = rows.begin(); y != rows.end(); ++y)
                                  for (int x = 0; x < args.width; ++x)
                                      PixelRule(args, x, y);
                          });
        return true;
    }
    gpu::StreamHandle stream = nullptr;
    // Without a stream the render reports failure rather than falling back to the CPU.
    if (!GetStreamK(&stream))
        return false;
    // The grid rounds up. At 160 x 90 that gives 5 x 23 blocks covering 160 x 92 pixels, and
    // SimBlock skips the last two rows.
    const gpu::Dim3 block{32, 4, 1};
    const gpu::Dim3 grid{static_cast<unsigned>((args.width + 31) / 32),
                         static_cast<unsigned>((args.height + 3) / 4), 1};
    // Success means only that the launch returned kDeviceSuccess. Nothing here waits for the
    // kernel to finish.
    return gpu::LaunchKernel(kTestKernel, grid, block, stream, args) == gpu::kDeviceSuccess;
}

class CTestOperation : public CSubEffectInterface {
public:
    bool Cast(const CEffect* effect) override {
        if (!effect)
            return false;
        effectId_ = effect->effectId;
        return true;
    }

protected:
    // Each field is atomic on its own, so concurrent renders may leave lastDivisor and lastFrame
    // from different calls. The mask sets bit (fieldMode & 3): field mode 2 sets bit 4.
    void Note(const FrameParam& fp) {
        SOperationRecord& r = Record();
        ++r.renderCalls;
        r.lastDivisor = fp.divisor;
        r.lastFrame = fp.frame;
        r.fieldModeMask |= 1 << (fp.fieldMode & 3);
    }
    std::int32_t effectId_ = 0;
};

class CTestCopy final : public CTestOperation {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 0;
        return true;
    }
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src, CRenderResources*,
                        const FrameParam& fp, bool cpu) override {
        Note(fp);
        return RunPixels(*dst, *src, fp.fieldMode, false, cpu);
    }
};

class CTestHalve final : public CTestOperation {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 0;
        return true;
    }
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src, CRenderResources*,
                        const FrameParam& fp, bool cpu) override {
        Note(fp);
        return RunPixels(*dst, *src, fp.fieldMode, true, cpu);
    }
};

// Passes the picture through all three work buffers before the destination.
class CTestHalveThroughWork final : public CTestOperation {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 3;
        return true;
    }
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources*, const FrameParam& fp, bool cpu) override {
        Note(fp);
        // && short-circuits, so the first failing pass ends the chain with false. Only the first
        // pass halves and the others copy, so the result equals CTestHalve's.
        return RunPixels(*work[0], *src, fp.fieldMode, true, cpu) &&
               RunPixels(*work[1], *work[0], fp.fieldMode, false, cpu) &&
               RunPixels(*work[2], *work[1], fp.fieldMode, false, cpu) &&
               RunPixels(*dst, *work[2], fp.fieldMode, false, cpu);
    }
};

// Takes its time, so that a second render thread surely arrives while this one renders.
class CTestSlowCopy final : public CTestOperation {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 0;
        return true;
    }
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src, CRenderResources*,
                        const FrameParam& fp, bool cpu) override {
        Note(fp);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return RunPixels(*dst, *src, fp.fieldMode, false, cpu);
    }
};

class CTestPersistent final : public CTestOperation {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 0;
        return true;
    }
    // Takes the first free identifier the host offers and reports one buffer. The atomic
    // post-increment gives concurrent claims distinct slots. Claims past the eighth are still
    // counted but not stored.
    bool DecidePBufID(int* count, int firstFree) override {
        id_ = firstFree;
        SOperationRecord& r = Record();
        const int slot = r.pBufClaims++;
        if (slot < 8)
            r.pBufIds[slot] = firstFree;
        *count = 1;
        return true;
    }
    // Stays -1 until DecidePBufID has run.
    int GetPBufID() override { return id_; }
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src, CRenderResources*,
                        const FrameParam& fp, bool cpu) override {
        Note(fp);
        // The claimed persistent buffer is not touched: the halved picture goes straight from
        // source to destination.
        return RunPixels(*dst, *src, fp.fieldMode, true, cpu);
    }

private:
    int id_ = -1;
};
} // namespace

// Called from the module through VmfxTestRegisterOperations; identifiers 1, 5, 7, 10 and 11 get
// these factories.
void RegisterTestOperations() {
    RegisterSubEffect(1, &MakeSubEffectOf<CTestCopy>);
    RegisterSubEffect(5, &MakeSubEffectOf<CTestHalve>);
    RegisterSubEffect(7, &MakeSubEffectOf<CTestHalveThroughWork>);
    RegisterSubEffect(10, &MakeSubEffectOf<CTestPersistent>);
    RegisterSubEffect(11, &MakeSubEffectOf<CTestSlowCopy>);
}

} // namespace rendertest
