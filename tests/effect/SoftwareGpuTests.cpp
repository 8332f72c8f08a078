// Each kernel of the border operations on the software GPU against its CPU routine: random
// images of odd sizes, every FieldMode, at most one step apart per byte.
#include "tests/gpu/GpuTestSupport.h"

#include "effect/blend/AlphaBlend.h"
#include "effect/conversion/Image_YuvaCUDA.h"
#include "gpu/CudaContext.h"
#include "gpu/GpuBlocks.h"
#include "pixel/PixelFormats.h"

#include <cstring>
#include <random>

using gputest::LogFolder;

namespace {
// A device block on the software GPU (host-addressable) and its CPU twin with the same bytes.
struct Twin {
    // Allocated on the software GPU by AlcGpu. Its pitch comes from the allocator, and the kernels
    // read and write it through the stream.
    SImageBlock device;
    std::vector<std::uint8_t> host;
    int hostPitch = 0;

    Twin(int width, int height, int bytesPerPixel) {
        EXPECT_TRUE(AlcGpu(device, width, height, bytesPerPixel, false));
        // A 38-pixel row at 4 bytes per pixel is 152 bytes, so the host pitch is 164. A kernel or
        // CPU routine that mixes up the two strides then lands on the wrong bytes.
        hostPitch = width * bytesPerPixel + 12; // a pitch of its own, to catch stride mix-ups
        host.assign(static_cast<std::size_t>(hostPitch) * height, 0);
    }
    // Frees the device block. The host vector frees itself.
    ~Twin() { gpu::Device().Free(device.data); }

    // Gives each device column up to the device pitch a random byte, padding included, and copies
    // the same byte to the host wherever the host row is that long. Host bytes past the device
    // pitch stay zero.
    void Fill(std::mt19937& random, bool premultiplied) {
        for (int y = 0; y < device.height; ++y) {
            // The row offset is computed in 64 bits.
            std::uint8_t* d = device.data + static_cast<long long>(device.pitch) * y;
            std::uint8_t* h = host.data() + static_cast<long long>(hostPitch) * y;
            for (int x = 0; x < device.pitch; ++x) {
                std::uint8_t v = static_cast<std::uint8_t>(random());
                d[x] = v;
                if (x < hostPitch)
                    h[x] = v;
            }
            // Rewrites each 4-byte pixel that both rows hold in full as legal YUVA. It keeps the
            // random Y, U and V and clamps them by a new alpha.
            if (premultiplied) // legal YUVA: clamp by the pixel's own alpha
                for (int x = 0; x + 3 < hostPitch && x + 3 < device.pitch; x += 4) {
                    // About a third of the draws give 255, so opaque pixels, which keep the full
                    // byte range, come up often. The draw takes one or two numbers from the
                    // generator, which shifts the sequence for later pixels.
                    const std::uint8_t a =
                        static_cast<std::uint8_t>(random() % 3 == 0 ? 255 : random());
                    SYuva p = ClampYUV_byAlpha(SYuva{d[x], d[x + 1], d[x + 2], a}, a / 255.f);
                    std::memcpy(d + x, &p, 4);
                    std::memcpy(h + x, &p, 4);
                }
        }
    }
    // Puts a sentinel in both copies, device padding included. Rows that a field mode skips then
    // compare equal only if neither side writes them.
    void SetAll(std::uint8_t value) {
        std::memset(device.data, value, static_cast<std::size_t>(device.pitch) * device.height);
        std::fill(host.begin(), host.end(), value);
    }
    // Largest difference between the two over width x height pixels of bytesPerPixel bytes.
    int MaxDifference(int bytesPerPixel, int* differing) const {
        int worst = 0;
        // Covers every row, including those the field mode leaves alone. Only width times
        // bytesPerPixel bytes of each row are compared, so padding never counts.
        for (int y = 0; y < device.height; ++y)
            for (int x = 0; x < device.width * bytesPerPixel; ++x) {
                const int d = std::abs(device.data[static_cast<long long>(device.pitch) * y + x] -
                                       host[static_cast<long long>(hostPitch) * y + x]);
                worst = std::max(worst, d);
                *differing += d != 0;
            }
        return worst;
    }
};

// The parameter is the field mode, 0, 1 or 2, from the instantiation at the end.
class SoftwareGpuVsCpu : public ::testing::TestWithParam<int> {
protected:
    // Each step is fatal, so no kernel starts without a context and a kernel stream.
    void SetUp() override {
        gputest::InstallSim();
        ASSERT_TRUE(InitCudaCtx());
        ASSERT_TRUE(GetStreamK(&stream_));
    }
    // Device work on stream_ is asynchronous. Results are compared only after this sync.
    void Sync() { ASSERT_TRUE(StreamSyncAll(false)); }

    gpu::StreamHandle stream_ = nullptr;
    // Collects log output. ConvertFromYuyvA8 expects it to stay empty.
    LogFolder log_;
};

struct Size {
    int width, height, interlaced;
};
// The widths are even, so each row holds whole YUYV pairs. 2x1 is the smallest frame: one pair in
// one row.
const Size kSizes[] = {{38, 23, 1}, {94, 17, 0}, {2, 1, 0}, {66, 9, 1}};
} // namespace

TEST_P(SoftwareGpuVsCpu, ConvertFromYuyvA8) {
    const int fieldMode = GetParam();
    std::mt19937 random(100 + fieldMode);
    for (const Size& s : kSizes) {
        // The geometry's third value is 0 only in frame mode.
        const FrameGeometry g{s.width, s.height, fieldMode == kFieldModeFrame ? 0 : 1};
        Twin yuyv(s.width, s.height, 2), a8(s.width, s.height, 1), yuva(s.width, s.height, 4);
        yuyv.Fill(random, false);
        a8.Fill(random, false);
        yuva.SetAll(0x5A);
        // The same conversion runs twice: first on the device through stream_, then on the host
        // with no stream and the final flag set.
        ASSERT_TRUE(Image_YuvaCUDA_StartConvert_fromYuyvA8(
            yuva.device.data, yuva.device.pitch, yuyv.device.data, yuyv.device.pitch,
            a8.device.data, a8.device.pitch, g, fieldMode, stream_, false));
        ASSERT_TRUE(Image_YuvaCUDA_StartConvert_fromYuyvA8(
            yuva.host.data(), yuva.hostPitch, yuyv.host.data(), yuyv.hostPitch, a8.host.data(),
            a8.hostPitch, g, fieldMode, nullptr, true));
        Sync();
        int differing = 0;
        EXPECT_LE(yuva.MaxDifference(4, &differing), 1) << s.width << "x" << s.height;
        // Stricter than the bound above: every byte must match.
        EXPECT_EQ(differing, 0); // exact: both divide exactly
    }
    EXPECT_TRUE(log_.Messages().empty());
}

TEST_P(SoftwareGpuVsCpu, ConvertToYuyvA8) {
    const int fieldMode = GetParam();
    std::mt19937 random(200 + fieldMode);
    // The generator is not reset between passes, so each size and safeColor value gets fresh data.
    for (int safeColor : {0, 1}) {
        for (const Size& s : kSizes) {
            const FrameGeometry g{s.width, s.height, fieldMode == kFieldModeFrame ? 0 : 1};
            Twin yuva(s.width, s.height, 4), yuyv(s.width, s.height, 2), a8(s.width, s.height, 1);
            yuva.Fill(random, true);
            // The two outputs get different sentinels, so bytes left unwritten on one side still
            // show.
            yuyv.SetAll(0x33);
            a8.SetAll(0x44);
            ASSERT_TRUE(Image_YuvaCUDA_StartConvert_toYuyvA8(
                yuyv.device.data, yuyv.device.pitch, a8.device.data, a8.device.pitch,
                yuva.device.data, yuva.device.pitch, g, fieldMode, stream_, safeColor, false));
            ASSERT_TRUE(Image_YuvaCUDA_StartConvert_toYuyvA8(
                yuyv.host.data(), yuyv.hostPitch, a8.host.data(), a8.hostPitch, yuva.host.data(),
                yuva.hostPitch, g, fieldMode, nullptr, safeColor, true));
            Sync();
            int differing = 0;
            EXPECT_LE(yuyv.MaxDifference(2, &differing), 1);
            // differing sums over both outputs.
            EXPECT_LE(a8.MaxDifference(1, &differing), 1);
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST_P(SoftwareGpuVsCpu, AlphaBlend) {
    const int fieldMode = GetParam();
    std::mt19937 random(300 + fieldMode);
    for (const Size& s : {Size{37, 23, 0}, Size{5, 3, 0}, Size{70, 10, 0}}) {
        Twin upper(s.width, s.height, 4), lower(s.width, s.height, 4), dst(s.width, s.height, 4);
        upper.Fill(random, true);
        lower.Fill(random, true);
        dst.SetAll(0x77);
        ASSERT_TRUE(CAlphaBlend_AlphaBlend_NoRestrict(dst.device, upper.device, lower.device,
                                                      fieldMode, false));
        // Host blocks built over the host buffers with their own pitch, in the same form BlockOf
        // uses.
        const SImageBlock hostDst{1, dst.host.data(), dst.hostPitch, s.width, s.height};
        const SImageBlock hostUpper{1, upper.host.data(), upper.hostPitch, s.width, s.height};
        const SImageBlock hostLower{1, lower.host.data(), lower.hostPitch, s.width, s.height};
        ASSERT_TRUE(
            CAlphaBlend_AlphaBlend_NoRestrict(hostDst, hostUpper, hostLower, fieldMode, true));
        // The CPU blend runs before the sync, while the device blend may still be running.
        Sync();
        int differing = 0;
        EXPECT_LE(dst.MaxDifference(4, &differing), 1);
        EXPECT_EQ(differing, 0);
    }
}

// Names the cases FieldMode0 to FieldMode2.
INSTANTIATE_TEST_SUITE_P(FieldModes, SoftwareGpuVsCpu, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "FieldMode" + std::to_string(info.param); });
