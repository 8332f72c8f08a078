// The software GPU itself: memory rules, in-order streams and events across them, launches over
// the full grid, texture fetches by the hardware's rules, named textures and fault injection.
#include "GpuTestSupport.h"

#include "effect/Kernels.h"
#include "effect/common/CpuTextures.h"
#include "effect/common/KernelThread.h"
#include "effect/common/SimTextures.h"
#include "gpu/KernelInfo.h"
#include "gpu/SimTexture.h"
#include "gpu/Texture2D.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

using gpu::DeviceOp;
using gpu::SimDevice;
using gputest::LogFolder;

namespace {
// Shared between the test thread and the software device's worker. It must be atomic because one
// thread writes it while the other polls. Each test closes the gate before launching GatedBlock.
std::atomic<bool> gateOpen{false};

// A kernel that holds its stream until the test opens the gate.
void GatedBlock(const void*, gpu::Dim3, gpu::Dim3, gpu::Dim3) {
    // Polls once a millisecond. Until the gate opens, the stream running this kernel cannot move
    // on to its next item.
    while (!gateOpen.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
// kGated takes no arguments, so its launches pass nullptr.
const gpu::KernelInfo kGated = {"gated", 0, &GatedBlock, nullptr};

struct DeviceImage {
    void* data = nullptr;
    std::size_t pitch = 0;
};

// A kernel that samples one texel of its texture into one byte of device memory.
struct SampleArgs {
    gpu::TextureHandle texture;
    std::uint8_t* dst;
};
void SampleBlock(const void* args, gpu::Dim3, gpu::Dim3, gpu::Dim3) {
    // (0.5, 0.5) is the centre of texel (0, 0). An element-type read returns the raw byte, and
    // adding 0.5 rounds it on conversion.
    const auto* a = static_cast<const SampleArgs*>(args);
    *a->dst = static_cast<std::uint8_t>(gpu::sim::Fetch(a->texture, 0.5f, 0.5f).x + 0.5f);
}
const gpu::KernelInfo kSample = {"sample", sizeof(SampleArgs), &SampleBlock, nullptr};

// Opens the gate a little later from another thread (for calls that wait for the streams).
std::thread OpenGateSoon() {
    // The caller must join the returned thread before it is destroyed; destroying a joinable
    // std::thread terminates the process.
    return std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gateOpen = true;
    });
}
} // namespace

// What queued work reads may not go away under it: a destroyed texture, freed device memory or
// freed page-locked memory fails the work's stream, as a fault does on a device; the failure
// stays with the stream and travels through its events. Released after the work completed, all
// is well.
TEST(SimDevice, WorkWhoseTexturesOrMemoryGoWhileQueuedFailsItsStream) {
    enum class Release { kTextureAfterSync, kTexture, kTexturedMemory, kOutput, kPinnedSource };
    // kTextureAfterSync is the control: release after completion must leave the streams healthy.
    // Every other case releases something while the work is still queued.
    for (Release release : {Release::kTextureAfterSync, Release::kTexture, Release::kTexturedMemory,
                            Release::kOutput, Release::kPinnedSource}) {
        // Tags any failure with the case's number, since all cases share one loop.
        SCOPED_TRACE(static_cast<int>(release));
        SimDevice sim;
        gpu::StreamHandle a = nullptr, b = nullptr;
        ASSERT_EQ(sim.StreamCreate(&a), 0);
        ASSERT_EQ(sim.StreamCreate(&b), 0);
        DeviceImage image, out;
        ASSERT_EQ(sim.MallocPitch(&image.data, &image.pitch, 4, 1), 0);
        ASSERT_EQ(sim.MallocPitch(&out.data, &out.pitch, 4, 1), 0);
        std::memset(image.data, 9, 4);
        std::memset(out.data, 0, 4);
        gpu::TextureDesc desc;
        desc.base = image.data;
        desc.width = 1;
        desc.height = 1;
        desc.pitchBytes = image.pitch;
        desc.readMode = gpu::TextureReadMode::kElementType;
        gpu::TextureHandle texture = 0;
        std::size_t offset = 0;
        ASSERT_EQ(sim.CreateTexture2D(&texture, desc, &offset), 0);
        void* pinned = nullptr;
        ASSERT_EQ(sim.HostAlloc(&pinned, 4, 0), 0);

        gateOpen = false;
        // The gated kernel holds stream a, so the sample, the copy and the event stay queued while
        // the switch below releases something.
        ASSERT_EQ(sim.LaunchKernel(kGated, {1, 1, 1}, {1, 1, 1}, 0, a, nullptr), 0);
        const SampleArgs args{texture, static_cast<std::uint8_t*>(out.data)};
        ASSERT_EQ(sim.LaunchKernel(kSample, {1, 1, 1}, {1, 1, 1}, 0, a, &args), 0);
        ASSERT_EQ(sim.Memcpy2DAsync(static_cast<std::uint8_t*>(out.data) + 1, 4, pinned, 4, 1, 1,
                                    gpu::MemcpyKind::kHostToDevice, a),
                  0);
        gpu::EventHandle done = nullptr;
        ASSERT_EQ(sim.EventCreate(&done, 0), 0);
        ASSERT_EQ(sim.EventRecord(done, a), 0);
        // Stream b now depends on the event, so a failure on a must reach b through it.
        ASSERT_EQ(sim.StreamWaitEvent(b, done), 0);

        std::thread opener;
        switch (release) {
        case Release::kTextureAfterSync:
            // The gate opens and a drains before the texture goes, so the sample has already read
            // it.
            gateOpen = true;
            ASSERT_EQ(sim.StreamSynchronize(a), 0);
            EXPECT_EQ(sim.DestroyTexture(texture), 0);
            break;
        case Release::kTexture:
            EXPECT_EQ(sim.DestroyTexture(texture), 0);
            // The handle is invalid as soon as DestroyTexture returns, even though the queued
            // sample still holds it.
            EXPECT_EQ(gpu::sim::ResolveTexture(texture), nullptr); // invalid at once
            gateOpen = true;
            break;
        case Release::kTexturedMemory:
        case Release::kOutput:
            // Free and FreeHost may wait on queued work. Opening the gate from another thread
            // keeps the call from waiting forever on GatedBlock.
            opener = OpenGateSoon();
            EXPECT_EQ(sim.Free(release == Release::kOutput ? out.data : image.data), 0);
            break;
        case Release::kPinnedSource:
            opener = OpenGateSoon();
            EXPECT_EQ(sim.FreeHost(pinned), 0);
            break;
        }
        // The opener must be joined here; after the switch it is either joinable or empty.
        if (opener.joinable())
            opener.join();
        const int expected =
            release == Release::kTextureAfterSync ? 0 : gpu::kDeviceErrorLaunchFailure;
        EXPECT_EQ(sim.StreamSynchronize(a), expected);
        // The error is sticky: querying after a synchronisation reports it again rather than
        // clearing it.
        EXPECT_EQ(sim.StreamQuery(a), expected); // and it stays
        EXPECT_EQ(sim.EventSynchronize(done), expected);
        // b never ran a failing item itself. Its error comes only through waiting on the event.
        EXPECT_EQ(sim.StreamSynchronize(b), expected);
        if (release == Release::kTexture) {
            EXPECT_EQ(static_cast<std::uint8_t*>(out.data)[0], 0); // never sampled
        } else if (release == Release::kTextureAfterSync) {
            EXPECT_EQ(static_cast<std::uint8_t*>(out.data)[0], 9);
        }
    }
}

TEST(SimDevice, MemoryRules) {
    SimDevice sim;
    DeviceImage image;
    // A 100-byte row is padded to a 512-byte pitch and the base is 512-aligned, so three rows
    // occupy 1536 bytes.
    ASSERT_EQ(sim.MallocPitch(&image.data, &image.pitch, 100, 3), 0);
    EXPECT_EQ(image.pitch, 512u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.data) % 512, 0u);
    EXPECT_EQ(sim.DeviceBytesInUse(), 1536u);
    gpu::StreamHandle stream = nullptr;
    ASSERT_EQ(sim.StreamCreate(&stream), 0);
    std::vector<std::uint8_t> host(300, 7);
    using gpu::MemcpyKind;
    // Wrong direction, rows wider than a pitch, a range past the allocation.
    EXPECT_EQ(sim.Memcpy2DAsync(host.data(), 100, image.data, image.pitch, 100, 3,
                                MemcpyKind::kHostToDevice, stream),
              gpu::kDeviceErrorInvalidValue);
    // A source pitch of 50 is narrower than the 100-byte rows, which is a pitch error rather than
    // a plain invalid value.
    EXPECT_EQ(sim.Memcpy2DAsync(image.data, image.pitch, host.data(), 50, 100, 3,
                                MemcpyKind::kHostToDevice, stream),
              gpu::kDeviceErrorInvalidPitchValue);
    // Four rows would run past the three-row allocation.
    EXPECT_EQ(sim.Memcpy2DAsync(image.data, image.pitch, host.data(), 100, 100, 4,
                                MemcpyKind::kHostToDevice, stream),
              gpu::kDeviceErrorInvalidValue);
    ASSERT_EQ(sim.Memcpy2DAsync(image.data, image.pitch, host.data(), 100, 100, 3,
                                MemcpyKind::kHostToDevice, stream),
              0);
    ASSERT_EQ(sim.StreamSynchronize(stream), 0);
    // Offset 2*512 + 99 is the last byte of the third row, checking that every row landed at its
    // pitch.
    EXPECT_EQ(static_cast<std::uint8_t*>(image.data)[2 * 512 + 99], 7);
    // Only pointers the device allocated can be freed. An ordinary host buffer is refused.
    EXPECT_EQ(sim.Free(host.data()), gpu::kDeviceErrorInvalidValue);
    EXPECT_EQ(sim.Free(image.data), 0);
    EXPECT_EQ(sim.DeviceBytesInUse(), 0u);
    void* pinned = nullptr;
    ASSERT_EQ(sim.HostAlloc(&pinned, 1000, 0), 0);
    // Page-locked allocations are counted at their exact size, with no pitch rounding.
    EXPECT_EQ(sim.HostBytesInUse(), 1000u);
    EXPECT_EQ(sim.FreeHost(pinned), 0);
    EXPECT_EQ(sim.StreamDestroy(stream), 0);
}

TEST(SimDevice, StreamsRunInOrderAndEventsOrderAcrossThem) {
    SimDevice sim;
    gpu::StreamHandle a = nullptr, b = nullptr;
    ASSERT_EQ(sim.StreamCreate(&a), 0);
    ASSERT_EQ(sim.StreamCreate(&b), 0);
    gpu::EventHandle done = nullptr;
    ASSERT_EQ(sim.EventCreate(&done, 2), 0);
    DeviceImage image;
    ASSERT_EQ(sim.MallocPitch(&image.data, &image.pitch, 16, 1), 0);
    std::vector<std::uint8_t> in(16, 42), out(16, 0);

    gateOpen = false;
    ASSERT_EQ(sim.LaunchKernel(kGated, {1, 1, 1}, {1, 1, 1}, 0, a, nullptr), 0);
    ASSERT_EQ(sim.Memcpy2DAsync(image.data, image.pitch, in.data(), 16, 16, 1,
                                gpu::MemcpyKind::kHostToDevice, a),
              0);
    ASSERT_EQ(sim.EventRecord(done, a), 0);
    // b may not start its copy until a reaches the recorded event, which is after a's upload.
    ASSERT_EQ(sim.StreamWaitEvent(b, done), 0);
    ASSERT_EQ(sim.Memcpy2DAsync(out.data(), 16, image.data, image.pitch, 16, 1,
                                gpu::MemcpyKind::kDeviceToHost, b),
              0);
    // The pause gives the worker time to run anything not held back. An ordering bug would show as
    // data in out.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Both streams are held: a by its kernel, b by the event.
    EXPECT_EQ(sim.StreamQuery(a), gpu::kDeviceErrorNotReady);
    EXPECT_EQ(sim.StreamQuery(b), gpu::kDeviceErrorNotReady);
    EXPECT_EQ(out[0], 0);
    gateOpen = true;
    ASSERT_EQ(sim.EventSynchronize(done), 0);
    ASSERT_EQ(sim.StreamSynchronize(b), 0);
    EXPECT_EQ(sim.StreamQuery(a), 0);
    EXPECT_EQ(out, in);
    EXPECT_EQ(sim.EventDestroy(done), 0);
    // A destroyed event's handle is no longer valid, so destroying it again is an error.
    EXPECT_EQ(sim.EventDestroy(done), gpu::kDeviceErrorInvalidResourceHandle);
    EXPECT_EQ(sim.Free(image.data), 0);
}

TEST(SimDevice, LaunchCoversExactlyTheGridItIsGiven) {
    SimDevice sim;
    gpu::StreamHandle stream = nullptr;
    ASSERT_EQ(sim.StreamCreate(&stream), 0);
    const int width = 70, height = 9;
    DeviceImage dst, upper, lower;
    for (DeviceImage* image : {&dst, &upper, &lower})
        ASSERT_EQ(sim.MallocPitch(&image->data, &image->pitch, width * 4, height), 0);
    std::memset(upper.data, 0, upper.pitch * height);
    std::memset(lower.data, 200, lower.pitch * height);
    struct Args {
        void* pDst;
        int dstStride;
        const void* pUpper;
        int upperStride;
        const void* pLower;
        int lowerStride;
        int width;
        int height;
    } args{dst.data,   int(dst.pitch),   upper.data, int(upper.pitch),
           lower.data, int(lower.pitch), width,      height};
    // One block too few in each direction: the last column strip and row strip stay unwritten.
    const gpu::Dim3 shortGrid{width / 32, height / 4, 1};
    ASSERT_EQ(
        sim.LaunchKernel(kKernel_AlphaBlend_NoRestrict, shortGrid, SharedBlock(), 0, stream, &args),
        0);
    ASSERT_EQ(sim.StreamSynchronize(stream), 0);
    // 2 by 2 blocks of 128 threads each ran, exactly the grid given and no more.
    EXPECT_EQ(sim.ThreadsRun(), 2 * 2 * 128);
    const auto* bytes = static_cast<const std::uint8_t*>(dst.data);
    EXPECT_EQ(bytes[0], 200 - 16); // (200 - 16) * 1 + 0, rounded
    EXPECT_EQ(bytes[3 * dst.pitch + 63 * 4], 200 - 16);
    // Column 64 of row 3 lies outside the short grid. It still holds the allocation's initial
    // byte, since dst was never cleared.
    EXPECT_EQ(bytes[3 * dst.pitch + 64 * 4], 0xCD);
    EXPECT_EQ(bytes[8 * dst.pitch], 0xCD);
    // The shared geometry covers everything; threads beyond the image do nothing.
    ASSERT_EQ(sim.LaunchKernel(kKernel_AlphaBlend_NoRestrict, SharedGrid(width, height),
                               SharedBlock(), 0, stream, &args),
              0);
    ASSERT_EQ(sim.StreamSynchronize(stream), 0);
    // Pixel (69, 8), the last of the image, was written by the full grid. Its alpha byte comes
    // from the lower image's 200.
    EXPECT_EQ(bytes[8 * dst.pitch + 69 * 4 + 3], 200);
    // Refused configurations are not queued.
    EXPECT_EQ(
        sim.LaunchKernel(kKernel_AlphaBlend_NoRestrict, {1, 1, 1}, {1024, 2, 1}, 0, stream, &args),
        gpu::kDeviceErrorInvalidConfiguration);
    // A 1024 by 2 block of 2048 threads and a grid with no blocks in x are both rejected at launch
    // and never reach the stream.
    EXPECT_EQ(
        sim.LaunchKernel(kKernel_AlphaBlend_NoRestrict, {0, 1, 1}, {32, 4, 1}, 0, stream, &args),
        gpu::kDeviceErrorInvalidConfiguration);
}

TEST(SimDevice, TextureFetchFollowsTheHardwareRules) {
    SimDevice sim;
    const int width = 5, height = 3;
    DeviceImage image;
    ASSERT_EQ(sim.MallocPitch(&image.data, &image.pitch, width * 4, height), 0);
    // A fixed seed keeps the random texels and coordinates the same on every run.
    std::mt19937 random(11);
    auto* bytes = static_cast<std::uint8_t*>(image.data);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
            bytes[y * image.pitch + x] = static_cast<std::uint8_t>(random());
    // The first channel of texels (0, 0) and (1, 0) is pinned to 0 and 255, so interpolating
    // between them gives known values.
    bytes[0] = 0;
    bytes[4] = 255; // texel (1, 0).x

    gpu::TextureDesc desc;
    desc.base = image.data;
    desc.width = width;
    desc.height = height;
    desc.pitchBytes = image.pitch;
    desc.filterMode = gpu::TextureFilterMode::kLinear;
    gpu::TextureHandle linear = 0;
    // Preset to 1, so the check below proves the call wrote the offset.
    std::size_t offset = 1;
    ASSERT_EQ(sim.CreateTexture2D(&linear, desc, &offset), 0);
    EXPECT_EQ(offset, 0u);
    desc.filterMode = gpu::TextureFilterMode::kPoint;
    gpu::TextureHandle point = 0;
    ASSERT_EQ(sim.CreateTexture2D(&point, desc, &offset), 0);

    // A CPU texture over the same bytes serves as the reference. The software-device copies differ
    // from it only in handle and filter.
    const STextureRef cpuLinear =
        CpuTextureOf(image.data, int(image.pitch), width, height, desc.format,
                     gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
    STextureRef simLinear = cpuLinear;
    simLinear.handle = linear;
    STextureRef cpuPoint = cpuLinear;
    cpuPoint.filter = gpu::TextureFilterMode::kPoint;
    STextureRef simPoint = cpuPoint;
    simPoint.handle = point;

    // 8-bit weights: 0.3 of the way from 0 to 255 is 77/256 of it, not 0.3.
    EXPECT_FLOAT_EQ(SimTextures::Read4(simLinear, 0.5f + 0.3f, 0.5f).x, 77.f / 256.f);
    EXPECT_NEAR(CpuTextures::Read4(cpuLinear, 0.5f + 0.3f, 0.5f).x, 0.3f, 1e-6f);
    // Normalised point reads are byte / 255; clamp-to-edge far outside and for NaN.
    EXPECT_FLOAT_EQ(SimTextures::Read4(simPoint, 1.9f, 0.2f).x, 1.f);
    for (const auto& uv : {std::pair{-100.f, -7.f}, std::pair{1e30f, 2.5f}, std::pair{NAN, NAN}}) {
        // Only y and w are compared for these extreme coordinates.
        const VFloat4 s = SimTextures::Read4(simPoint, uv.first, uv.second);
        const VFloat4 c = CpuTextures::Read4(cpuPoint, uv.first, uv.second);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.w, c.w);
    }
    // Everywhere else the two linear fetches agree within one step of a byte.
    std::uniform_real_distribution<float> coordinate(-2.f, 8.f);
    // Coordinates from -2 to 8 cover the inside and the clamped border. The allowed gap is one
    // byte step: |d|*255 at most 1.
    for (int i = 0; i < 2000; ++i) {
        const float u = coordinate(random), v = coordinate(random);
        const VFloat4 s = SimTextures::Read4(simLinear, u, v);
        const VFloat4 c = CpuTextures::Read4(cpuLinear, u, v);
        for (float d : {s.x - c.x, s.y - c.y, s.z - c.z, s.w - c.w})
            ASSERT_LE(std::fabs(d) * 255.f, 1.f) << u << "," << v;
    }
    EXPECT_EQ(sim.LiveTextures(), 2);
    EXPECT_EQ(sim.DestroyTexture(linear), 0);
    EXPECT_EQ(sim.DestroyTexture(point), 0);
    // After DestroyTexture the handle no longer resolves, even though the reference held by
    // simPoint remains.
    EXPECT_EQ(gpu::sim::ResolveTexture(point), nullptr);
    EXPECT_EQ(SimTextures::Read4(simPoint, 1.f, 1.f).x, 0.f); // a dead texture reads zeros
    // Linear filtering of 8-bit element reads does not exist.
    desc.filterMode = gpu::TextureFilterMode::kLinear;
    desc.readMode = gpu::TextureReadMode::kElementType;
    // Element-type reads combined with linear filtering are refused when the texture is created.
    EXPECT_EQ(sim.CreateTexture2D(&linear, desc, &offset), gpu::kDeviceErrorInvalidValue);
    EXPECT_EQ(sim.Free(image.data), 0);
}

TEST(SimDevice, NamedTextureBindsAtOffsetZeroOnly) {
    LogFolder log;
    SimDevice* sim = gputest::InstallSim();
    DeviceImage image;
    ASSERT_EQ(sim->MallocPitch(&image.data, &image.pitch, 64 * 4, 8), 0);
    CTexture2D tex(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                   gpu::TextureReadMode::kNormalizedFloat);
    // A 64-pixel row of four bytes is 256 bytes, within the 512-byte pitch, and the base is
    // aligned, so the bind succeeds.
    ASSERT_TRUE(tex.Bind(image.data, 64, 8, int(image.pitch)));
    EXPECT_NE(tex.Handle(), 0u);
    // Rebinding to the second field's view (one row on, stride doubled) makes a new object;
    // the old one, like an unbound one, lives until queued work is known complete.
    const gpu::TextureHandle first = tex.Handle();
    ASSERT_TRUE(tex.Bind(static_cast<std::uint8_t*>(image.data) + image.pitch, 64, 4,
                         int(image.pitch * 2)));
    EXPECT_NE(tex.Handle(), first);
    EXPECT_EQ(sim->LiveTextures(), 2);
    EXPECT_TRUE(tex.Unbind());
    EXPECT_EQ(tex.Handle(), 0u);
    // Both objects, the one replaced by rebinding and the one dropped by Unbind, wait on the
    // retired list until DestroyRetiredTextures runs.
    EXPECT_EQ(gpu::RetiredTextureCount(), 2);
    EXPECT_EQ(sim->LiveTextures(), 2);
    EXPECT_EQ(gpu::DestroyRetiredTextures(), 0);
    EXPECT_EQ(sim->LiveTextures(), 0);
    // A view that does not start on the alignment binds at a non-zero offset: refused silently.
    EXPECT_FALSE(tex.Bind(static_cast<std::uint8_t*>(image.data) + 4, 63, 8, int(image.pitch)));
    EXPECT_EQ(sim->LiveTextures(), 0);
    EXPECT_TRUE(log.Messages().empty());
    // A failing bind call is logged with its values.
    EXPECT_FALSE(tex.Bind(image.data, 64, 8, 100));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"12 1 64 8 100 1 bind @BindTexture2D NG"});
    EXPECT_EQ(sim->Free(image.data), 0);
}

TEST(SimDevice, FaultsOnTheNthCallOrFromItOn) {
    SimDevice sim;
    gpu::StreamHandle s = nullptr;
    // A plain fault hits only the second call. The calls before and after it succeed.
    sim.InjectFault(DeviceOp::kStreamCreate, 2, 7);
    EXPECT_EQ(sim.StreamCreate(&s), 0);
    EXPECT_EQ(sim.StreamCreate(&s), 7);
    EXPECT_EQ(sim.StreamCreate(&s), 0);
    // The extra true makes the fault persist from the second call on, until ClearFaults.
    sim.InjectFault(DeviceOp::kGetDeviceCount, 2, 38, true);
    int count = 0;
    EXPECT_EQ(sim.GetDeviceCount(&count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sim.GetDeviceCount(&count), 38);
    EXPECT_EQ(sim.GetDeviceCount(&count), 38);
    // Failing calls are still counted: three calls in all.
    EXPECT_EQ(sim.CallCount(DeviceOp::kGetDeviceCount), 3);
    sim.ClearFaults();
    EXPECT_EQ(sim.GetDeviceCount(&count), 0);
    // The failed creation made no stream, so only the first and third remain.
    EXPECT_EQ(sim.LiveStreams(), 2);
}
