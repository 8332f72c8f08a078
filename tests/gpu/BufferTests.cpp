// Transfer buffers and image blocks of a render job: pitches, allocation on both paths, the
// release by free mode, and allocation failures that switch to CPU mode.
#include "GpuTestSupport.h"

#include "gpu/BufferPlan.h"
#include "gpu/CudaContext.h"
#include "gpu/RenderResources.h"

using gpu::DeviceOp;
using gpu::SimDevice;
using gputest::InstallSim;
using gputest::LogFolder;

namespace {
// A buffer plan with fixed answers: GetMaxWBufCnt reports the work-buffer count, DecidePBufIDs
// reports the persistent-buffer count, and both always succeed.
class TestPlan final : public gpu::IBufferPlan {
public:
    TestPlan(int work, int persistent) : work_(work), persistent_(persistent) {}
    bool GetMaxWBufCnt(int* count) override {
        *count = work_;
        return true;
    }
    bool DecidePBufIDs(int* count) override {
        *count = persistent_;
        return true;
    }

private:
    int work_;
    int persistent_;
};
} // namespace

TEST(PinnedBuffers, PitchesFollowTheWidth) {
    LogFolder log;
    struct Case {
        int width, yuyvPitch, a8Pitch;
    } const cases[] = {{1920, 3840, 1920}, {720, 1472, 768}, {64, 128, 64}, {2, 64, 64}};
    for (const Case& c : cases) {
        CPinnedBlocks pinned;
        // No device is installed in this test, and the test expects the blocks in ordinary memory.
        ASSERT_TRUE(AllocPinned(pinned, c.width, 3, true));
        EXPECT_EQ(pinned.yuyvPitch, c.yuyvPitch) << c.width;
        EXPECT_EQ(pinned.a8Pitch, c.a8Pitch) << c.width;
        EXPECT_EQ(pinned.inOrdinaryMemory, 1);
        EXPECT_TRUE(pinned.FreeBlocks(kFreeBoth));
    }
}

TEST(PinnedBuffers, ImpossibleSizesFailCleanly) {
    LogFolder log;
    CPinnedBlocks pinned;
    // A negative width and a very large width-by-height both fail. The log records the size
    // requested from malloc, then the block that failed.
    EXPECT_FALSE(AllocPinned(pinned, -4, 10, true));
    EXPECT_FALSE(AllocPinned(pinned, 1 << 20, 1 << 20, true));
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"0 malloc NG", "AllocPinned YUYV NG",
                                        "2147483647 malloc NG", "AllocPinned YUYV NG"}));
    // Releasing after failed allocations must still be possible. The result is not checked here.
    pinned.FreeBlocks(kFreeBoth);
}

TEST(RenderResources, GpuAllocationAndRelease) {
    LogFolder log;
    SimDevice* sim = InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    {
        CRenderResources resources;
        TestPlan plan(3, 2);
        // Odd sizes show the rounding: a 1918-pixel row of four bytes per pixel is 7672 bytes,
        // which rounds up to the next multiple of 512, 7680.
        ASSERT_TRUE(AllocMem(resources, 1918, 1081, plan));
        EXPECT_EQ(resources.gpuAllocated, 1);
        EXPECT_EQ(resources.pinned.inOrdinaryMemory, 0);
        const CGpuBlocks& b = resources.blocks;
        EXPECT_EQ(b.work.size(), 3u);
        EXPECT_EQ(b.p.size(), 2u);
        for (const SImageBlock* block : {&b.yuyv, &b.a8, &b.org, &b.work[2], &b.p[1]}) {
            EXPECT_EQ(block->inOrdinaryMemory, 0);
            EXPECT_EQ(block->pitch % 512, 0);
            EXPECT_EQ(block->width, 1918);
            EXPECT_EQ(block->height, 1081);
        }
        EXPECT_EQ(b.org.pitch, 7680);
        EXPECT_GT(sim->DeviceBytesInUse(), 0u);
        EXPECT_GT(sim->HostBytesInUse(), 0u);
        // Mode 1 keeps device and page-locked memory.
        EXPECT_TRUE(FreeAll(resources, kFreeOrdinaryOnly));
        EXPECT_EQ(resources.blocks.work.size(), 3u);
        EXPECT_FALSE(resources.pinned.IsEmpty());
    }
    // The destructor released everything.
    EXPECT_EQ(sim->DeviceBytesInUse(), 0u);
    EXPECT_EQ(sim->HostBytesInUse(), 0u);
    EXPECT_TRUE(IsGpuActive());
    // A successful allocation and release write no log line.
    EXPECT_TRUE(log.Messages().empty());
}

TEST(RenderResources, DeviceAllocationFailureSwitchesToCpu) {
    LogFolder log;
    SimDevice* sim = InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    // YUYV, A8, org, then the second work buffer fails.
    sim->InjectFault(DeviceOp::kMallocPitch, 5, gpu::kDeviceErrorMemoryAllocation);
    CRenderResources resources;
    TestPlan plan(2, 0);
    // A device allocation failure both fails AllocMem and drops the process to CPU mode.
    // Everything allocated before the failure is returned.
    EXPECT_FALSE(AllocMem(resources, 640, 480, plan));
    // The chain runs from the innermost failing call outwards and ends with the switch to CPU.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "2 2560 480 cuAlcP@AlcGpu NG", "640 480 AlcGpuYUVA@AlcBlks NG",
                                  "1 640 480 AlcGpu work AlcBlks NG", "AllocGPU NG", "CUDA->CPU"}));
    EXPECT_TRUE(IsCpuMode());
    EXPECT_EQ(sim->DeviceBytesInUse(), 0u);
    EXPECT_EQ(sim->HostBytesInUse(), 0u);
    EXPECT_TRUE(resources.blocks.work.empty());
    EXPECT_EQ(resources.gpuAllocated, 0);
}

TEST(RenderResources, PageLockedFailure) {
    LogFolder log;
    SimDevice* sim = InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    // The second page-locked allocation fails, which the log attributes to the A8 block.
    sim->InjectFault(DeviceOp::kHostAlloc, 2, gpu::kDeviceErrorMemoryAllocation);
    CRenderResources resources;
    TestPlan plan(1, 0);
    EXPECT_FALSE(AllocMem(resources, 64, 8, plan));
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"2 512 CUDA Host Alloc NG", "AllocPinned A8 NG",
                                        "AllocPinned NG", "CUDA->CPU"}));
    EXPECT_EQ(sim->HostBytesInUse(), 0u);
}

TEST(RenderResources, CpuAllocationSurvivesDeviceOnlyRelease) {
    LogFolder log;
    // A configuration in which initialisation fails, so the rest of the test runs on the CPU-only
    // path.
    InstallSim(gpu::SimDevice::Config{false, {}, 0, 0, 0, 0, 0});
    EXPECT_FALSE(InitCudaCtx());
    CRenderResources resources;
    TestPlan plan(2, 1);
    ASSERT_TRUE(AllocMemNoCuda(resources, 100, 50, plan));
    EXPECT_EQ(resources.cpuAllocated, 1);
    // For width 100 the org rows are 400 bytes, rounded to 448, and the YUYV rows are 200 bytes,
    // rounded to 256. Both are multiples of 64.
    EXPECT_EQ(resources.blocks.org.pitch, 448);
    EXPECT_EQ(resources.blocks.yuyv.pitch, 256);
    EXPECT_EQ(resources.blocks.a8.inOrdinaryMemory, 1);
    // Preparing again for the CPU keeps the ordinary-memory blocks and their lists.
    ASSERT_TRUE(AllocMemNoCuda(resources, 100, 50, plan));
    EXPECT_EQ(resources.blocks.work.size(), 2u);
    EXPECT_EQ(resources.blocks.p.size(), 1u);
    EXPECT_FALSE(resources.blocks.work[1].IsEmpty());
    // Unlike the GPU case, the ordinary-only mode clears CPU-allocated blocks completely.
    EXPECT_TRUE(FreeAll(resources, kFreeOrdinaryOnly));
    EXPECT_TRUE(resources.blocks.work.empty());
    EXPECT_TRUE(resources.pinned.IsEmpty());
    EXPECT_EQ(resources.cpuAllocated, 0);
    const auto messages = log.Messages();
    EXPECT_EQ(messages.back(), "CUDA->CPU"); // only initialisation spoke
}

TEST(RenderResources, FailedReleaseLogsChainAndGivesUpGpu) {
    LogFolder log;
    SimDevice* sim = InstallSim();
    ASSERT_TRUE(InitCudaCtx());
    CRenderResources resources;
    TestPlan plan(1, 0);
    ASSERT_TRUE(AllocMem(resources, 32, 4, plan));
    // Release order: YUYV, A8, org, work; the A8 block fails.
    sim->InjectFault(DeviceOp::kFree, 2, gpu::kDeviceErrorInvalidValue);
    EXPECT_FALSE(FreeAll(resources, kFreeBoth));
    // A failed release ends with "CUDA=>CPU", the same line as an explicit SwitchToCpu. A failed
    // initialisation or allocation logs "CUDA->CPU" instead.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"11 cuFree @A8:FreeGpu NG", "FreeGpu @A8:FreeMem NG",
                                        "FreeA8SR@FreeBlks NG", "FreeGPU NG", "CUDA=>CPU"}));
    // Every block is marked empty, failed or not.
    EXPECT_TRUE(resources.blocks.a8.IsEmpty());
    EXPECT_TRUE(resources.blocks.work.empty());
    EXPECT_TRUE(resources.pinned.IsEmpty());
}
