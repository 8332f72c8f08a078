// Moving a field between the editor's frame, the transfer buffers and the device blocks, with the
// events that order the three streams; both paths.
#include "GpuTestSupport.h"

#include "effect/conversion/YuvaBlockConversions.h"
#include "gpu/BufferPlan.h"
#include "gpu/CudaContext.h"
#include "gpu/FieldEvents.h"
#include "gpu/RenderResources.h"
#include "gpu/Streams.h"

#include <random>

using gpu::DeviceOp;
using gpu::SimDevice;
using gputest::FakeFrame;
using gputest::InstallSim;
using gputest::LogFolder;

namespace {
// Reports a count of 0 and success for both queries, so every AllocMem or AllocMemNoCuda call in
// these tests is given a plan that asks for none of either kind.
class NoBuffers final : public gpu::IBufferPlan {
public:
    bool GetMaxWBufCnt(int* count) override {
        *count = 0;
        return true;
    }
    bool DecidePBufIDs(int* count) override {
        *count = 0;
        return true;
    }
};

// Seeding mt19937 makes each seed give the same frame on every run, so the GPU and CPU runs of one
// test see identical input; a plane the frame was built without returns null and is skipped.
void FillFrame(FakeFrame& frame, unsigned seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < frame.GetHeight(); ++y) {
        // A YUYV row holds two bytes per pixel, hence width * 2 bytes are filled per row.
        if (frame.GetYuyvPlane())
            for (int x = 0; x < frame.GetWidth() * 2; ++x)
                frame.YuyvRow(y)[x] = static_cast<std::uint8_t>(random());
        if (frame.GetAlphaPlane())
            for (int x = 0; x < frame.GetWidth(); ++x) {
                // Plenty of fully opaque and fully transparent pixels besides partial ones.
                const unsigned r = random();
                // r % 3 picks the case: 0 gives 4096 (opaque), 1 gives 0 (transparent), 2 gives r
                // % 4097, anywhere in 0..4096, so about two thirds of pixels sit at the extremes.
                frame.AlphaRow(y)[x] =
                    static_cast<std::uint16_t>(r % 3 == 0 ? 4096 : (r % 3 == 1 ? 0 : r % 4097));
            }
    }
}

// Rows of a block (or pinned buffer) read back through the device where needed.
std::vector<std::uint8_t> RowBytes(const std::uint8_t* base, int pitch, int row, int bytes) {
    // The pitch is widened to long long before multiplying, so the row offset is computed in 64
    // bits rather than int.
    return {base + static_cast<long long>(pitch) * row,
            base + static_cast<long long>(pitch) * row + bytes};
}
} // namespace

// Checks that a second-field transfer touches only odd rows, both from the host frame into the
// pinned buffer and on the round trip through the device block.
TEST(Transfers, InterlacedSecondFieldMovesOddRowsOnly) {
    LogFolder log;
    InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    const int width = 64, height = 480;
    FakeFrame source(width, height);
    FillFrame(source, 1);
    CRenderResources resources;
    NoBuffers plan;
    ASSERT_TRUE(AllocMem(resources, width, height, plan));
    CPinnedBlocks& pinned = resources.pinned;
    // The 0xEE sentinel makes any write to an even row visible in the checks below.
    std::fill(pinned.yuyv, pinned.yuyv + pinned.yuyvPitch * height, 0xEE);
    // The third value 1 is the one the interlaced tests pass; the frame-mode tests pass 0.
    const FrameGeometry geometry{width, height, 1};
    ASSERT_TRUE(pinned.ConvFromHostYUV(&source, geometry, kFieldModeSecond));
    for (int y = 0; y < height; ++y) {
        const auto row = RowBytes(pinned.yuyv, pinned.yuyvPitch, y, width * 2);
        // Odd rows must equal the source rows exactly; even rows must still hold the sentinel.
        if (y % 2 == 1)
            EXPECT_EQ(row, RowBytes(source.YuyvRow(0), source.GetYuyvStride(), y, width * 2)) << y;
        else
            EXPECT_EQ(row, std::vector<std::uint8_t>(width * 2, 0xEE)) << y;
    }
    // Up and back down through the device: 240 rows, pitches doubled on both sides.
    ASSERT_TRUE(StartSendYuyv(resources.blocks.yuyv, pinned, geometry, kFieldModeSecond, false));
    ASSERT_TRUE(StreamSyncAll(false)); // the copy streams are ordered only by events or waits
    CPinnedBlocks back;
    ASSERT_TRUE(AllocPinned(back, width, height, false));
    std::fill(back.yuyv, back.yuyv + back.yuyvPitch * height, 0x11);
    // The fresh buffer is filled with 0x11, so even rows still holding it show the receive wrote
    // only the second field.
    ASSERT_TRUE(StartRecvYuyv(resources.blocks.yuyv, back, geometry, kFieldModeSecond, false));
    ASSERT_TRUE(StreamSyncAll(false));
    int moved = 0;
    for (int y = 0; y < height; ++y) {
        const auto row = RowBytes(back.yuyv, back.yuyvPitch, y, width * 2);
        if (y % 2 == 1) {
            EXPECT_EQ(row, RowBytes(source.YuyvRow(0), source.GetYuyvStride(), y, width * 2));
            ++moved;
        } else {
            EXPECT_EQ(row, std::vector<std::uint8_t>(width * 2, 0x11)) << y;
        }
    }
    // 480 rows split into 240 odd rows, and only those may have been copied back.
    EXPECT_EQ(moved, 240);
    // back was allocated on its own rather than through resources, so it is released here.
    back.FreeBlocks(kFreeBoth);
    // Any failure inside the transfer helpers would have logged a message.
    EXPECT_TRUE(log.Messages().empty());
}

// Runs with no device at all: a frame without an alpha plane reads as fully opaque and its
// write-back is skipped with a log line but still reports success, while a frame without a YUYV
// plane fails both YUV conversions.
TEST(Transfers, FrameWithoutAlphaIsOpaqueAndSkipsWriteBack) {
    LogFolder log;
    CPinnedBlocks pinned;
    // The last argument true is the same flag the CPU-path transfer calls pass.
    ASSERT_TRUE(AllocPinned(pinned, 30, 5, true));
    FakeFrame noAlpha(30, 5, true, false);
    const FrameGeometry geometry{30, 5, 0};
    ASSERT_TRUE(noAlpha.GetAlphaPlane() == nullptr);
    ASSERT_TRUE(pinned.ConvFromHostA(&noAlpha, geometry, kFieldModeFrame));
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(RowBytes(pinned.a8, pinned.a8Pitch, y, 30), std::vector<std::uint8_t>(30, 255));
    // Returns true even though nothing can be written; the only trace is the logged message
    // checked next.
    EXPECT_TRUE(pinned.ConvToHostA(&noAlpha, geometry, kFieldModeFrame));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"GetABuf @Pinned:ConvToHostA NG"});
    FakeFrame noYuyv(30, 5, false, true);
    EXPECT_FALSE(pinned.ConvFromHostYUV(&noYuyv, geometry, kFieldModeFirst));
    EXPECT_FALSE(pinned.ConvToHostYUV(&noYuyv, geometry, kFieldModeSecond));
    // The last logged line comes from the receive-side conversion, the one that failed most
    // recently.
    EXPECT_EQ(log.Messages().back(), "1 0 GetYuyvBuf @Pinned:ConvToHostYUV NG");
    pinned.FreeBlocks(kFreeBoth);
}

// Traces the alpha scale conversion in both directions with hand-picked values: 2048 goes to 128
// and back to 2056, 4095 and 4096 both reach 255 and come back as 4096, 16 goes to 1 and back to
// 16, and 8 drops to 0.
TEST(Transfers, AlphaTravelsAsA8AndBackAsA13) {
    LogFolder log;
    CPinnedBlocks pinned;
    ASSERT_TRUE(AllocPinned(pinned, 6, 1, true));
    FakeFrame frame(6, 1);
    const std::uint16_t a13[] = {0, 2048, 4096, 16, 4095, 8};
    std::copy(std::begin(a13), std::end(a13), frame.AlphaRow(0));
    const FrameGeometry geometry{6, 1, 0};
    ASSERT_TRUE(pinned.ConvFromHostA(&frame, geometry, kFieldModeFrame));
    EXPECT_EQ(RowBytes(pinned.a8, pinned.a8Pitch, 0, 6),
              (std::vector<std::uint8_t>{0, 128, 255, 1, 255, 0}));
    ASSERT_TRUE(pinned.ConvToHostA(&frame, geometry, kFieldModeFrame));
    EXPECT_EQ(std::vector<std::uint16_t>(frame.AlphaRow(0), frame.AlphaRow(0) + 6),
              (std::vector<std::uint16_t>{0, 2056, 4096, 16, 4096, 0}));
    pinned.FreeBlocks(kFreeBoth);
}

// With the device reported unavailable the context fails to start, and the CPU path must still
// carry the pinned YUYV and A8 rows into the blocks and back unchanged.
TEST(Transfers, CpuSendThenReceiveKeepsPinnedRows) {
    LogFolder log;
    // The first Config value false makes the simulated device unavailable, so InitCudaCtx is
    // expected to fail.
    InstallSim(SimDevice::Config{false, {}, 0, 0, 0, 0, 0});
    EXPECT_FALSE(InitCudaCtx());
    const int width = 34, height = 9;
    CRenderResources resources;
    NoBuffers plan;
    ASSERT_TRUE(AllocMemNoCuda(resources, width, height, plan));
    CPinnedBlocks& pinned = resources.pinned;
    std::mt19937 random(7);
    for (int i = 0; i < pinned.yuyvPitch * height; ++i)
        pinned.yuyv[i] = static_cast<std::uint8_t>(random());
    for (int i = 0; i < pinned.a8Pitch * height; ++i)
        pinned.a8[i] = static_cast<std::uint8_t>(random());
    const std::vector<std::uint8_t> yuyvBefore(pinned.yuyv,
                                               pinned.yuyv + pinned.yuyvPitch * height);
    const std::vector<std::uint8_t> a8Before(pinned.a8, pinned.a8 + pinned.a8Pitch * height);
    for (int fieldMode : {kFieldModeFrame}) {
        const FrameGeometry geometry{width, height, 0};
        ASSERT_TRUE(StartSendYuyv(resources.blocks.yuyv, pinned, geometry, fieldMode, true));
        ASSERT_TRUE(StartSendA8(resources.blocks.a8, pinned, geometry, fieldMode, true));
        // Zeroing the pinned buffers after sending means the rows compared below can only have
        // come back from the blocks.
        std::fill(pinned.yuyv, pinned.yuyv + pinned.yuyvPitch * height, 0);
        std::fill(pinned.a8, pinned.a8 + pinned.a8Pitch * height, 0);
        // A8 is received before YUYV, the reverse of the send order, so neither copy depends on
        // the other being done first.
        ASSERT_TRUE(StartRecvA8(resources.blocks.a8, pinned, geometry, fieldMode, true));
        ASSERT_TRUE(StartRecvYuyv(resources.blocks.yuyv, pinned, geometry, fieldMode, true));
    }
    // Only width * 2 YUYV bytes and width A8 bytes per row are compared; bytes of a pitch beyond
    // that are not checked.
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(RowBytes(pinned.yuyv, pinned.yuyvPitch, y, width * 2),
                  RowBytes(yuyvBefore.data(), pinned.yuyvPitch, y, width * 2));
        EXPECT_EQ(RowBytes(pinned.a8, pinned.a8Pitch, y, width),
                  RowBytes(a8Before.data(), pinned.a8Pitch, y, width));
    }
}

// A block of 16x6 against a pinned buffer of 16x4 must be refused, and without a device the
// device-path calls fail for want of a stream while the CPU-path event call succeeds.
TEST(Transfers, SizeMismatchAndMissingStreams) {
    LogFolder log;
    InstallSim(SimDevice::Config{false, {}, 0, 0, 0, 0, 0});
    EXPECT_FALSE(InitCudaCtx());
    CPinnedBlocks pinned;
    ASSERT_TRUE(AllocPinned(pinned, 16, 4, true));
    SImageBlock a8;
    // Allocated in CPU mode (true), so its data is released with std::free at the end.
    ASSERT_TRUE(AlcGpu(a8, 16, 6, 1, true));
    const FrameGeometry geometry{16, 4, 0};
    EXPECT_FALSE(StartSendA8(a8, pinned, geometry, kFieldModeFrame, true));
    // The height is corrected so the receive fails only for the missing stream, not for size.
    a8.height = 4;
    EXPECT_FALSE(StartRecvA8(a8, pinned, geometry, kFieldModeFrame, false));
    FieldEvents events;
    // With cpu true no stream is needed, so recording succeeds even though no device is available.
    EXPECT_TRUE(events.HDA8Comp(kFieldModeFrame, true));
    EXPECT_FALSE(events.HDA8Comp(kFieldModeFrame, false));
    EXPECT_FALSE(events.YuvaToYuyvA8Comp(kFieldModeSecond, false));
    const auto m = log.Messages();
    // The last seven messages show each failure logging first the stream that is not valid and
    // then the operation that needed it; the size message lists the block's width and height, then
    // the pinned buffer's.
    EXPECT_EQ(std::vector<std::string>(m.end() - 7, m.end()),
              (std::vector<std::string>{"16 6 16 4 !SameSize @A8:StartSendA8",
                                        "StreamDtoH Not Valid", "GetStrmDH @A8:StartRecvA8 NG",
                                        "StreamHtoD Not Valid", "GetStrmHD HDA8Comp NG",
                                        "StreamK Not Valid", "GetStrmDH YuvaToYuyvA8Comp NG"}));
    std::free(a8.data);
    pinned.FreeBlocks(kFreeBoth);
}

// The seventh event creation fails; the six events already made stay alive until the FieldEvents
// object is destroyed, and a later EventsInit makes all eight.
TEST(Transfers, EventCreationFailureReleasesTheOthers) {
    LogFolder log;
    SimDevice* sim = InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    sim->InjectFault(DeviceOp::kEventCreate, 7, gpu::kDeviceErrorMemoryAllocation);
    {
        FieldEvents events;
        EXPECT_FALSE(events.EventsInit(false));
        // Six events were created before the injected failure and are still held by events at this
        // point.
        EXPECT_EQ(sim->LiveEvents(), 6);
    }
    // Leaving the scope destroys events, which releases the six it still held.
    EXPECT_EQ(sim->LiveEvents(), 0);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"2 cudaEventCreate NG", "1 CreateEv DH YUYV NG"}));
    FieldEvents again;
    EXPECT_TRUE(again.EventsInit(false));
    EXPECT_EQ(sim->LiveEvents(), 8);
    // Made once: a second call keeps them. A waiting thread sleeps (blocking synchronisation,
    // 1) and no times are taken (2).
    EXPECT_TRUE(again.EventsInit(false));
    // The failed attempt made 7 creation calls (six successful, one failed) and the successful one
    // made 8; the repeated EventsInit adds none.
    EXPECT_EQ(sim->CallCount(DeviceOp::kEventCreate), 7 + 8);
    EXPECT_EQ(sim->LiveEventFlags(), std::vector<unsigned>(8, 3u));
    EXPECT_TRUE(again.EventsFree());
    EXPECT_EQ(sim->LiveEvents(), 0);
}

// One interlaced field pair through the whole chain of primitives, as the layer driver runs it
// (no layers: the org buffer is the final image).
void RunChain(bool cpu, CRenderResources& resources, FakeFrame& source, FakeFrame& destination) {
    // The third value 1 is the one the interlaced tests pass.
    const FrameGeometry geometry{source.GetWidth(), source.GetHeight(), 1};
    FieldEvents events;
    ASSERT_TRUE(events.EventsInit(cpu));
    CPinnedBlocks& pinned = resources.pinned;
    CGpuBlocks& blocks = resources.blocks;
    // For each field: upload YUYV, flush, upload A8, record its completion, make the kernel stream
    // wait on it, convert YUYV+A8 into org, flush, convert org back into the same blocks, and
    // record that.
    for (int fieldMode : {kFieldModeFirst, kFieldModeSecond}) {
        ASSERT_TRUE(pinned.ConvFromHostYUV(&source, geometry, fieldMode));
        ASSERT_TRUE(StartSendYuyv(blocks.yuyv, pinned, geometry, fieldMode, cpu));
        ASSERT_TRUE(FlushHtoD(cpu));
        ASSERT_TRUE(pinned.ConvFromHostA(&source, geometry, fieldMode));
        ASSERT_TRUE(StartSendA8(blocks.a8, pinned, geometry, fieldMode, cpu));
        ASSERT_TRUE(events.HDA8Comp(fieldMode, cpu));
        ASSERT_TRUE(events.KWaitHDA8(fieldMode, cpu));
        ASSERT_TRUE(StartConvFrom(blocks.org, blocks.yuyv, blocks.a8, geometry, fieldMode, cpu));
        ASSERT_TRUE(FlushK(cpu));
        ASSERT_TRUE(StartConvTo(blocks.yuyv, blocks.a8, blocks.org, geometry, fieldMode, 1, cpu));
        ASSERT_TRUE(events.YuvaToYuyvA8Comp(fieldMode, cpu));
    }
    // Downloads begin only after both fields were issued: the device-to-host stream first waits on
    // the kernel event, and each download records its own event before the flush.
    for (int fieldMode : {kFieldModeFirst, kFieldModeSecond}) {
        ASSERT_TRUE(events.DHWaitK(fieldMode, cpu));
        ASSERT_TRUE(StartRecvA8(blocks.a8, pinned, geometry, fieldMode, cpu));
        ASSERT_TRUE(events.DHA8Comp(fieldMode, cpu));
        ASSERT_TRUE(StartRecvYuyv(blocks.yuyv, pinned, geometry, fieldMode, cpu));
        ASSERT_TRUE(events.DHYuvComp(fieldMode, cpu));
        ASSERT_TRUE(FlushDtoH(cpu));
    }
    // The host waits on the A8 event before writing alpha, and on the YUYV event before writing
    // YUV, so it never reads a pinned buffer still being filled.
    for (int fieldMode : {kFieldModeFirst, kFieldModeSecond}) {
        ASSERT_TRUE(events.CpuWaitDHA8(fieldMode, cpu));
        ASSERT_TRUE(pinned.ConvToHostA(&destination, geometry, fieldMode));
        ASSERT_TRUE(events.CpuWaitDHYuyv(fieldMode, cpu));
        ASSERT_TRUE(pinned.ConvToHostYUV(&destination, geometry, fieldMode));
    }
    // Every stream must drain before EventsFree destroys events they may still be using.
    ASSERT_TRUE(StreamSyncAll(cpu));
    ASSERT_TRUE(events.EventsFree());
}

// Runs one interlaced frame through the simulated device path and through the CPU path, expects
// them to agree, and checks the CPU result against the expected alpha round trip and colour rules.
TEST(Transfers, InterlacedFrameOnSoftwareGpuEqualsCpuPath) {
    LogFolder log;
    InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    const int width = 46, height = 31;
    FakeFrame source(width, height), onGpu(width, height), onCpu(width, height);
    FillFrame(source, 3);
    NoBuffers plan;
    {
        CRenderResources resources;
        ASSERT_TRUE(AllocMem(resources, width, height, plan));
        // The device-path run is bracketed by AutoPush and AutoPop; the CPU run below has neither.
        ASSERT_TRUE(AutoPush());
        RunChain(false, resources, source, onGpu);
        ASSERT_TRUE(AutoPop());
    }
    {
        CRenderResources resources;
        ASSERT_TRUE(AllocMemNoCuda(resources, width, height, plan));
        RunChain(true, resources, source, onCpu);
    }
    EXPECT_TRUE(log.Messages().empty());
    int opaqueInRange = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha must match exactly between the two paths, while each of the two YUYV bytes per
            // pixel may differ by 1.
            ASSERT_EQ(onGpu.AlphaRow(y)[x], onCpu.AlphaRow(y)[x]) << x << "," << y;
            for (int b = 0; b < 2; ++b)
                ASSERT_NEAR(onGpu.YuyvRow(y)[2 * x + b], onCpu.YuyvRow(y)[2 * x + b], 1);
        }
        if (y == height - 1) {
            // An odd height leaves the last row as the destination had it.
            EXPECT_EQ(RowBytes(onCpu.YuyvRow(0), onCpu.GetYuyvStride(), y, width * 2),
                      std::vector<std::uint8_t>(width * 2, 0));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // Same alpha round trip as traced in AlphaTravelsAsA8AndBackAsA13: for example, 2048
            // gives ((2048 * 65287) >> 19) = 255, then (255 + 1) >> 1 = 128, and (128 * 32897) >>
            // 11 = 2056.
            const int a8 = (((source.AlphaRow(y)[x] * 65287) >> 19) + 1) >> 1;
            EXPECT_EQ(onCpu.AlphaRow(y)[x], (a8 * 32897) >> 11);
            const int luma = source.YuyvRow(y)[2 * x];
            // A pixel that became fully transparent must come back with luma 16.
            if (a8 == 0) {
                EXPECT_EQ(onCpu.YuyvRow(y)[2 * x], 16);
            }
            // A fully opaque pixel whose luma already lies in 16..235 must keep it exactly.
            if (a8 == 255 && luma >= 16 && luma <= 235) {
                EXPECT_EQ(onCpu.YuyvRow(y)[2 * x], luma);
                ++opaqueInRange;
            }
        }
    }
    // Ensures the exact-luma check above ran for at least one pixel, so it is not passing
    // vacuously.
    EXPECT_GT(opaqueInRange, 0);
}
