// Whole frames through the test build of the module on the software GPU: upload skipping,
// buffer counts, fallback to the CPU after any device failure, and what the operations see.
#include "RenderTestSupport.h"

#include <barrier>
#include <cstring>
#include <thread>

namespace rendertest {
namespace {

using gpu::DeviceOp;

// Fixture for the test build. SetUp needs the hooks bound, then installs the software device and
// registers the test operations, so every instance a test makes already runs on that device.
class SimModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugIn_.Loaded()) << plugIn_.Error();
        ASSERT_TRUE(hooks().installSimDevice);
        // The install hook must report 1 for the driver flag it is given.
        ASSERT_EQ(1, hooks().installSimDevice(DriverPresent()));
        hooks().registerOperations();
    }
    // Virtual so that a derived fixture can install the device with another flag.
    virtual int DriverPresent() const { return 1; }
    const TestHooks& hooks() const { return plugIn_.Hooks(); }

    // Renders frame with a new job of the module and returns the destination.
    ComPtr<hostkit::VideoFrame> RenderOnce(IUnknown* instance, hostkit::VideoFrame* source,
                                           int videoType = kHvxProgressive,
                                           HRESULT expected = S_OK) {
        // The job takes its size from the source. The destination starts as a seed-77 pattern so
        // untouched pixels stay visible, and EXPECT rather than ASSERT lets the frame be returned
        // even when a step fails.
        hostkit::RenderJob job(instance, hostkit::RenderInfo::Create(
                                             source->GetWidth(), source->GetHeight(), videoType));
        EXPECT_EQ(S_OK, job.Begin());
        auto out = PatternFrame(source->GetWidth(), source->GetHeight(), 77);
        EXPECT_EQ(expected, job.Render(source, out.Get(), 4, Tag(4)));
        EXPECT_EQ(S_OK, job.End());
        return out;
    }

    LogFolder log_;
    PlugIn plugIn_{PlugIn::Build::kTest};
};

// Two layers with every kind of test operation: a persistent buffer, work buffers and blends.
CVideoFilterParameter BusyRecord() {
    // Four layers, the third of them empty.
    return MakeRecord({{5, 1}, {7}, {}, {10, 5}});
}

TEST_F(SimModule, GpuRenderEqualsCpuRender) {
    const int videoTypes[] = {kHvxProgressive, kHvxInterlacedEvenFirst, kHvxInterlacedOddFirst};
    auto instance = plugIn_.Instance(BusyRecord());
    std::vector<std::vector<std::uint8_t>> gpuFrames;
    for (int videoType : videoTypes) {
        // The seed is the video type, so each pass renders a different picture.
        auto source = PatternFrame(70, 21, videoType);
        gpuFrames.push_back(
            PictureBytes(RenderOnce(instance.Get(), source.Get(), videoType).Get()));
    }
    EXPECT_TRUE(hooks().isGpuActive());
    EXPECT_GT(hooks().Calls(DeviceOp::kLaunchKernel), 0);
    // From here the same instance renders on the CPU, and each frame must match its GPU
    // counterpart byte for byte.
    hooks().switchToCpu();
    for (int i = 0; i < 3; ++i) {
        auto source = PatternFrame(70, 21, videoTypes[i]);
        auto cpuOut = RenderOnce(instance.Get(), source.Get(), videoTypes[i]);
        EXPECT_EQ(gpuFrames[i], PictureBytes(cpuOut.Get())) << "video type " << videoTypes[i];
    }
}

// The eight events are made at the job's first GPU frame and serve every later one.
TEST_F(SimModule, EventsAreMadeOncePerJob) {
    auto instance = plugIn_.Instance(BusyRecord());
    auto source = PatternFrame(40, 12, kHvxInterlacedEvenFirst);
    hostkit::RenderJob job(instance.Get(),
                           hostkit::RenderInfo::Create(40, 12, kHvxInterlacedEvenFirst));
    ASSERT_EQ(S_OK, job.Begin());
    for (int frame = 0; frame < 3; ++frame) {
        auto out = PatternFrame(40, 12, 77);
        EXPECT_EQ(S_OK, job.Render(source.Get(), out.Get(), frame, Tag(frame)));
    }
    EXPECT_EQ(S_OK, job.End());
    EXPECT_TRUE(hooks().isGpuActive());
    // The three frames of the job need 8 event creations in all, and End destroys each of them.
    EXPECT_EQ(8, hooks().Calls(DeviceOp::kEventCreate));
    EXPECT_EQ(8, hooks().Calls(DeviceOp::kEventDestroy));
}

TEST_F(SimModule, NoEnabledLayerDoesNotTouchTheDevice) {
    CVideoFilterParameter record = MakeRecord({{5}});
    record.layers.layers[0]->enabled = false;
    auto instance = plugIn_.Instance(record);
    auto source = PatternFrame(16, 4);
    // Counters are read before the render, so only this frame's calls are compared.
    const int copies = hooks().Calls(DeviceOp::kMemcpy2DAsync);
    const int launches = hooks().Calls(DeviceOp::kLaunchKernel);
    const int events = hooks().Calls(DeviceOp::kEventCreate);
    auto out = RenderOnce(instance.Get(), source.Get());
    EXPECT_EQ(copies, hooks().Calls(DeviceOp::kMemcpy2DAsync));
    EXPECT_EQ(launches, hooks().Calls(DeviceOp::kLaunchKernel));
    EXPECT_EQ(events, hooks().Calls(DeviceOp::kEventCreate));
    // The bottom-right pixel comes back transparent black: alpha 0 and Y 16.
    EXPECT_EQ(0, out->AlphaRow(3)[15]);
    EXPECT_EQ(16, out->YuyvRow(3)[0]);
}

TEST_F(SimModule, JobEndedBeforeAnyFrameDoesNotTouchTheDevice) {
    auto instance = plugIn_.Instance(BusyRecord());
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(16, 4));
    ASSERT_EQ(S_OK, job.Begin());
    // Sums the calls that allocate, free or copy after Begin, to compare with the same sum after
    // End.
    const int before = [&] {
        int total = 0;
        for (DeviceOp op : {DeviceOp::kHostAlloc, DeviceOp::kMallocPitch, DeviceOp::kFree,
                            DeviceOp::kFreeHost, DeviceOp::kMemcpy2DAsync})
            total += hooks().Calls(op);
        return total;
    }();
    EXPECT_EQ(S_OK, job.End());
    int after = 0;
    for (DeviceOp op : {DeviceOp::kHostAlloc, DeviceOp::kMallocPitch, DeviceOp::kFree,
                        DeviceOp::kFreeHost, DeviceOp::kMemcpy2DAsync})
        after += hooks().Calls(op);
    // Ending a job that rendered nothing leaves all those counters unchanged.
    EXPECT_EQ(before, after);
}

// A still source is uploaded once per preparation; a change costs one frame rendered twice and
// ends the skipping until the next preparation.
TEST_F(SimModule, StillSourceSkipsTheUpload) {
    auto instance = plugIn_.Instance(MakeRecord({{5}}));
    hostkit::RenderJob job(instance.Get(),
                           hostkit::RenderInfo::Create(32, 8, kHvxInterlacedEvenFirst));
    ASSERT_EQ(S_OK, job.Begin());
    auto source = PatternFrame(32, 8, 3);
    auto other = PatternFrame(32, 8, 4);
    auto out = hostkit::VideoFrame::Create(32, 8);
    std::vector<std::uint8_t> first;

    struct Step {
        hostkit::VideoFrame* source;
        int copies;   // two per field up, two per field down
        int launches; // per field: conversion in, operation, conversion out
    };
    // Per two-field frame, a full render costs 8 copies and 6 launches. A reused org buffer drops
    // the upload copies and the input conversions, giving 4 and 4. A changed source spends 4
    // launches on the skipped attempt and 6 on the full render, 10 in all.
    const Step steps[] = {
        {source.Get(), 8, 6}, // memorises the source
        {source.Get(), 4, 4}, // reused org buffer
        {source.Get(), 4, 4},
        {other.Get(), 8, 10}, // compared unequal: rendered again with the upload
        {other.Get(), 8, 6},  // no more skipping
    };
    int frame = 0;
    for (const Step& step : steps) {
        const int copies = hooks().Calls(DeviceOp::kMemcpy2DAsync);
        const int launches = hooks().Calls(DeviceOp::kLaunchKernel);
        ASSERT_EQ(S_OK, job.Render(step.source, out.Get(), frame, Tag(frame)));
        EXPECT_EQ(step.copies, hooks().Calls(DeviceOp::kMemcpy2DAsync) - copies) << frame;
        EXPECT_EQ(step.launches, hooks().Calls(DeviceOp::kLaunchKernel) - launches) << frame;
        // Frame 2 reused the upload, yet its picture must equal frame 0's.
        if (frame == 0)
            first = PictureBytes(out.Get());
        if (frame == 2) {
            EXPECT_EQ(first, PictureBytes(out.Get()));
        }
        ++frame;
    }
    // The last output shows the other source, so it differs from the first.
    EXPECT_NE(first, PictureBytes(out.Get()));
    EXPECT_TRUE(hooks().isGpuActive());
    EXPECT_EQ(S_OK, job.End());
}

TEST_F(SimModule, PersistentBuffersNeverReuseTheSource) {
    // A layer with effect 10 never skips the upload. Each progressive frame costs 4 copies, two up
    // and two down, every time.
    auto instance = plugIn_.Instance(MakeRecord({{10}}));
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(32, 8));
    ASSERT_EQ(S_OK, job.Begin());
    auto source = PatternFrame(32, 8);
    auto out = hostkit::VideoFrame::Create(32, 8);
    for (int frame = 0; frame < 3; ++frame) {
        const int copies = hooks().Calls(DeviceOp::kMemcpy2DAsync);
        ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), frame, Tag(frame)));
        EXPECT_EQ(4, hooks().Calls(DeviceOp::kMemcpy2DAsync) - copies);
    }
    EXPECT_EQ(S_OK, job.End());
}

// Device blocks of a preparation: YUYV, A8, org, the work pool and one per persistent buffer.
TEST_F(SimModule, BufferCountsOfThePreparation) {
    struct Case {
        CVideoFilterParameter record;
        int blocks;
    };
    Case cases[] = {
        {MakeRecord({{1}}), 3 + 1},            // one operation: one work buffer
        {MakeRecord({{5}, {}}), 3 + 1},        // empty bottom layer, operation on top
        {MakeRecord({{10}, {10}}), 3 + 2 + 2}, // two persistent buffers, ids 0 and 1
        {MakeRecord({{1, 7}}), 3 + 5},         // second operation with three work buffers
    };
    for (Case& c : cases) {
        auto instance = plugIn_.Instance(c.record);
        hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(16, 4));
        ASSERT_EQ(S_OK, job.Begin());
        auto source = PatternFrame(16, 4);
        auto out = hostkit::VideoFrame::Create(16, 4);
        // Blocks are counted around the first Render, where the preparation allocates; Begin alone
        // allocates nothing.
        const int allocations = hooks().Calls(DeviceOp::kMallocPitch);
        ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), 0, Tag(0)));
        EXPECT_EQ(c.blocks, hooks().Calls(DeviceOp::kMallocPitch) - allocations);
        EXPECT_EQ(S_OK, job.End());
    }
    EXPECT_EQ(0, hooks().pBufId(0));
    EXPECT_EQ(1, hooks().pBufId(1));
    // Every ended job has given its device memory back.
    EXPECT_EQ(0, hooks().deviceBytesInUse());
}

TEST_F(SimModule, AllocationFailureAtTheFirstFrameRendersOnTheCpu) {
    auto instance = plugIn_.Instance(BusyRecord());
    auto source = PatternFrame(24, 6);
    // Only the next pitched allocation fails, which is the first one of this frame's preparation.
    hooks().FailNext(DeviceOp::kMallocPitch);
    auto out = RenderOnce(instance.Get(), source.Get());
    EXPECT_TRUE(hooks().isCpuMode());
    // Each Find starts at the previous match, so the messages must come in this order: the failed
    // allocation, the switch to the CPU, then the failed block allocation.
    const int alloc = log_.Find("AllocGPU NG");
    const int cpu = log_.Find("CUDA->CPU", alloc);
    const int blocks = log_.Find("0 0 AllocBlks @RndCtx:PrepRnd NG", cpu);
    EXPECT_GE(alloc, 0);
    EXPECT_GT(cpu, alloc);
    EXPECT_GT(blocks, cpu);
    EXPECT_FALSE(log_.Has("CUDA=>CPU"));
    // A second render, in CPU mode from the start, serves as the reference.
    auto reference = RenderOnce(instance.Get(), source.Get());
    EXPECT_EQ(PictureBytes(reference.Get()), PictureBytes(out.Get()));
}

// What the record and the render call hand to the operations, and when the context prepares.
TEST_F(SimModule, DivisorAndPreparations) {
    auto instance = plugIn_.Instance(MakeRecord({{1}}));
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(16, 4));
    ASSERT_EQ(S_OK, job.Begin());
    auto source = PatternFrame(16, 4);
    auto out = hostkit::VideoFrame::Create(16, 4);
    const struct {
        std::int32_t flags;
        double divisor;
    } flags[] = {{0, 1},       {0x1000, 2}, {0x2000, 4}, {0x3000, 8},
                 {0x4000, 16}, {0x5000, 1}, {0xF000, 1}, {0x2FFF, 4}};
    for (const auto& f : flags) {
        ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), 0, Tag(0), f.flags));
        EXPECT_EQ(f.divisor, hooks().lastDivisor()) << std::hex << f.flags;
    }
    // All eight renders share a single preparation.
    EXPECT_EQ(1, hooks().preparationCount(job.Context()));
    const auto plain = PictureBytes(out.Get());

    // Changing the safe colour makes the next render prepare again and changes the picture. The
    // render after it reuses that preparation.
    ASSERT_EQ(1, hooks().setSafeColor(instance.Get(), 1));
    ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), 1, Tag(1)));
    EXPECT_EQ(2, hooks().preparationCount(job.Context()));
    EXPECT_NE(plain, PictureBytes(out.Get()));
    ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), 2, Tag(2)));
    EXPECT_EQ(2, hooks().preparationCount(job.Context()));
    EXPECT_EQ(S_OK, job.End());
}

// Threads that lose the context only synchronise: every destination is either untouched or the
// complete frame.
TEST_F(SimModule, TwoThreadsOnOneContext) {
    auto instance = plugIn_.Instance(MakeRecord({{11}}));
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(64, 32));
    ASSERT_EQ(S_OK, job.Begin());
    auto source = PatternFrame(64, 32, 4);
    // A single-threaded render gives the bytes that every complete frame must match.
    auto expected = hostkit::VideoFrame::Create(64, 32);
    ASSERT_EQ(S_OK, job.Render(source.Get(), expected.Get(), 0, Tag(0)));
    const auto rendered = PictureBytes(expected.Get());

    int skipped = 0;
    for (int round = 0; round < 4; ++round) {
        // Both destinations start as the same pattern, so one snapshot counts as untouched for
        // both.
        ComPtr<hostkit::VideoFrame> outs[2] = {PatternFrame(64, 32, 50), PatternFrame(64, 32, 50)};
        const auto untouched = PictureBytes(outs[0].Get());
        HRESULT results[2] = {E_FAIL, E_FAIL};
        // The barrier releases both threads together, so they contend for the one context.
        std::barrier start(2);
        auto run = [&](int i) {
            start.arrive_and_wait();
            results[i] = job.Render(source.Get(), outs[i].Get(), round, Tag(round));
        };
        std::thread a(run, 0), b(run, 1);
        a.join();
        b.join();
        int renderedCount = 0;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(S_OK, results[i]);
            const auto bytes = PictureBytes(outs[i].Get());
            // A destination is either the complete frame or exactly its starting pattern. Anything
            // between would be a torn frame.
            if (bytes == rendered)
                ++renderedCount;
            else
                EXPECT_EQ(untouched, bytes) << "torn frame in round " << round;
        }
        EXPECT_GE(renderedCount, 1);
        skipped += 2 - renderedCount;
    }
    // The threads start together and the renderer takes its time: the other one only waits.
    EXPECT_EQ(4, skipped);
    EXPECT_EQ(S_OK, job.End());
}

TEST_F(SimModule, ContextPreparedForTheGpuPreparesAgainForTheCpu) {
    auto instance = plugIn_.Instance(MakeRecord({{5}}));
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(16, 4));
    ASSERT_EQ(S_OK, job.Begin());
    auto source = PatternFrame(16, 4);
    auto gpuOut = hostkit::VideoFrame::Create(16, 4);
    auto cpuOut = hostkit::VideoFrame::Create(16, 4);
    ASSERT_EQ(S_OK, job.Render(source.Get(), gpuOut.Get(), 0, Tag(0)));
    hooks().switchToCpu();
    // After the switch, the GPU-prepared context prepares once more for the CPU, logs the change
    // and must give the same bytes.
    ASSERT_EQ(S_OK, job.Render(source.Get(), cpuOut.Get(), 1, Tag(1)));
    EXPECT_EQ(2, hooks().preparationCount(job.Context()));
    EXPECT_TRUE(log_.Has("1 0 CUDA<->CPU @PrepRnd"));
    EXPECT_EQ(PictureBytes(gpuOut.Get()), PictureBytes(cpuOut.Get()));
    EXPECT_EQ(S_OK, job.End());
    // After End, no device bytes remain in use, for the GPU and CPU preparations alike.
    EXPECT_EQ(0, hooks().deviceBytesInUse());
}

// A package may claim a persistent full-frame buffer per motion-blur effect: a preparation that
// would take more than the memory budget fails the frame and leaves the GPU alone.
TEST_F(SimModule, PreparationOverTheMemoryBudgetFails) {
    // One layer holding 3000 copies of effect 10 at 1920x1080.
    auto instance = plugIn_.Instance(MakeRecord({std::vector<int>(3000, 10)}));
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(1920, 1080));
    ASSERT_EQ(S_OK, job.Begin());
    auto source = hostkit::VideoFrame::Create(1920, 1080);
    auto out = hostkit::VideoFrame::Create(1920, 1080);
    const int allocations = hooks().Calls(DeviceOp::kMallocPitch);
    EXPECT_EQ(E_FAIL, job.Render(source.Get(), out.Get(), 0, Tag(0)));
    // The budget is checked before any allocation, so the count is unchanged and the process stays
    // on the GPU.
    EXPECT_EQ(allocations, hooks().Calls(DeviceOp::kMallocPitch));
    EXPECT_TRUE(log_.Has("1920 1080 2 3000 MemBudget @RndCtx:PrepRnd NG"));
    EXPECT_TRUE(log_.Has("0 PrepareRender @LL:MainTh NG"));
    EXPECT_TRUE(hooks().isGpuActive());
    EXPECT_EQ(S_OK, job.End());
}

// Making the first call of any device operation on the render path fail still renders the
// frame, identical to a CPU render, and leaves the process on the CPU.
class FirstCallFails : public SimModule, public ::testing::WithParamInterface<DeviceOp> {};

TEST_P(FirstCallFails, FrameEqualsCpuRender) {
    const DeviceOp op = GetParam();
    auto instance = plugIn_.Instance(BusyRecord());
    auto source = PatternFrame(34, 9, 1);
    // Call number 1 of op fails with a launch failure, using the same numbering that FailNext
    // fills with Calls(op) + 1.
    hooks().injectFault(static_cast<int>(op), 1, gpu::kDeviceErrorLaunchFailure, 0);
    auto out = RenderOnce(instance.Get(), source.Get(), kHvxInterlacedOddFirst);
    EXPECT_TRUE(hooks().isCpuMode());
    // This second render runs in CPU mode and serves as the reference.
    auto reference = RenderOnce(instance.Get(), source.Get(), kHvxInterlacedOddFirst);
    EXPECT_EQ(PictureBytes(reference.Get()), PictureBytes(out.Get()));
}

// Each listed device operation gets its own instance of the test.
INSTANTIATE_TEST_SUITE_P(
    RenderPath, FirstCallFails,
    ::testing::Values(DeviceOp::kDriverOpen, DeviceOp::kDriverInit, DeviceOp::kDeviceGet,
                      DeviceOp::kCtxCreate, DeviceOp::kCtxPushCurrent, DeviceOp::kCtxPopCurrent,
                      DeviceOp::kGetDeviceCount, DeviceOp::kGetDeviceProperties,
                      DeviceOp::kStreamCreate, DeviceOp::kStreamSynchronize, DeviceOp::kStreamQuery,
                      DeviceOp::kStreamWaitEvent, DeviceOp::kEventCreate, DeviceOp::kEventRecord,
                      DeviceOp::kEventSynchronize, DeviceOp::kHostAlloc, DeviceOp::kMallocPitch,
                      DeviceOp::kMemcpy2DAsync, DeviceOp::kLaunchKernel),
    [](const ::testing::TestParamInfo<DeviceOp>& info) {
        // Test names carry the operation's integer value, giving names such as Op3.
        return "Op" + std::to_string(static_cast<int>(info.param));
    });

} // namespace
} // namespace rendertest
