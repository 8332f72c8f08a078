// The CPU fast paths against the generic row loops of the same per-pixel routines: random
// images of odd sizes, every FieldMode, parameters from the common case to the hostile ones.
// The bytes must be identical, not merely close.
#include "effect/blur/BlurPasses.h"
#include "effect/common/CpuFastPath.h"
#include "effect/common/CpuYuvaAvx2.h"
#include "effect/common/SubEffectPixel.h"
#include "effect/conversion/Image_YuvaCUDA.h"
#include "effect/motionblur/SubEffect_MotionBlur.h"
#include "effect/move/SubEffect_Move.h"
#include "effect/opacity/SubEffect_Opacity.h"
#include "effect/resize/SubEffect_Resize.h"
#include "effect/rotate/RotateHomography.h"
#include "effect/rotate/SubEffect_Rotate.h"
#include "pixel/PixelFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {
// Checks that the CPU fast paths write exactly the same bytes as the generic row loops. Each case
// renders the same random source twice into copies of one random destination: first with
// SetCpuFastPathEnabled(false), then with true. Every destination byte is compared, including row
// padding, over odd sizes, the three field modes, and parameters running from ordinary to NaN,
// infinite and huge. One AVX2-only test compares ByteOfScaled with the division it replaces. A
// fixed seed keeps the images repeatable, and TearDown leaves the fast paths enabled.
struct Size {
    int width;
    int height;
};
// Odd widths leave a tail after the vector steps; 130 leaves a blur strip of two columns.
constexpr Size kSizes[] = {{1, 1}, {7, 3}, {9, 5}, {37, 23}, {130, 17}, {64, 64}};
// As the blur tests map them, mode 2 means every row, mode 0 the even rows and mode 1 the odd
// rows.
constexpr int kFieldModes[] = {0, 1, 2};

// A YUVA image with a pitch of its own (padding after each row).
struct Image {
    // Four bytes per pixel plus 20 padding bytes, so width 7 gives a pitch of 48. The padding
    // starts as copies of the same bytes and is compared too, so a write past the row's end shows
    // up.
    Image(int w, int h) : width(w), height(h), pitch(w * 4 + 20) {
        bytes.assign(static_cast<std::size_t>(pitch) * h, 0);
    }
    void Fill(std::mt19937& random) {
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
    }
    int width, height, pitch;
    std::vector<std::uint8_t> bytes;
};

// Runs `render` into copies of `dst` with the fast paths on and off and expects the same bytes.
void ExpectSameBytes(const Image& dst, const std::function<void(Image&)>& render,
                     const std::string& what) {
    // Both copies start from the same destination bytes, so pixels neither path writes still
    // agree. The generic run goes first, with the fast paths off.
    Image fast = dst;
    Image generic = dst;
    SetCpuFastPathEnabled(false);
    render(generic);
    SetCpuFastPathEnabled(true);
    render(fast);
    std::size_t differing = 0;
    std::size_t first = 0;
    // Every differing byte is counted. Because the post-increment makes differing++ == 0 true only
    // once, first keeps the earliest index. With pitch 48, for example, byte 100 is reported as
    // row 2.
    for (std::size_t i = 0; i < fast.bytes.size(); ++i)
        if (fast.bytes[i] != generic.bytes[i] && differing++ == 0)
            first = i;
    EXPECT_EQ(differing, 0u) << what << ": first difference at byte " << first << " (row "
                             << first / static_cast<std::size_t>(dst.pitch) << ")";
}

std::string Describe(const char* op, Size size, int fieldMode, const std::string& detail) {
    return std::string(op) + " " + std::to_string(size.width) + "x" + std::to_string(size.height) +
           " mode " + std::to_string(fieldMode) + " " + detail;
}

// ByteOfScaled (no division) against ByteOfUnit(value / 255) around every rounding step k - 0.5,
// at the integers, and beyond the range where it gives way to the division.
VMFX_AVX2 int ByteOfScaledMismatches() {
    std::vector<float> values;
    // For each k from 0 to 257 and each centre (k - 0.5 and k), the walk goes 200 floats below the
    // centre and then takes 400 consecutive floats upward. That gives 258 × 2 × 400 = 206400
    // values, plus 5 extras, padded with zeros to 206408 so the 8-lane loop covers them all.
    for (int k = 0; k <= 257; ++k)
        for (float centre : {k - 0.5f, float(k)}) {
            float v = centre;
            for (int step = 0; step < 200; ++step)
                v = std::nextafter(v, -1.f);
            for (int step = 0; step < 400; ++step, v = std::nextafter(v, 1000.f))
                values.push_back(v);
        }
    for (float v : {-1.f, -0.f, 255.499985f, 255.5f, 300.f})
        values.push_back(v);
    while (values.size() % 8 != 0)
        values.push_back(0.f);
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size(); i += 8) {
        alignas(32) int fast[8];
        // Lanes are stored into an aligned int array, and only the low byte of each lane is
        // compared with ByteOfUnit.
        _mm256_store_si256(reinterpret_cast<__m256i*>(fast),
                           avx2::ByteOfScaled(_mm256_loadu_ps(&values[i])));
        for (int lane = 0; lane < 8; ++lane)
            mismatches += (fast[lane] & 0xFF) != ByteOfUnit(values[i + lane] / 255.f);
    }
    return mismatches;
}

TEST(CpuFastPathRounding, ByteOfScaledEqualsTheDivision) {
    // ByteOfScaledMismatches executes AVX2 instructions, so it runs only on a CPU that reports
    // AVX2.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    EXPECT_EQ(ByteOfScaledMismatches(), 0);
}

class CpuFastPath : public ::testing::Test {
protected:
    // Whatever state a test leaves behind, the next test starts with the fast paths enabled.
    void TearDown() override { SetCpuFastPathEnabled(true); }
    // A fixed seed makes every run draw the same images.
    std::mt19937 random_{20240611};
};

TEST_F(CpuFastPath, MoveMatchesGenericRows) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The offsets include fractions, huge values, NaN and infinities, and both paths must treat
    // each one alike.
    const SMoveParams offsets[] = {{0.f, 0.f},    {3.f, -2.f},    {37.4f, -12.6f}, {-5.25f, 0.5f},
                                   {0.001f, 0.f}, {-1000.f, 2.f}, {1e9f, 0.f},     {nan, 0.f},
                                   {0.f, nan},    {inf, -inf},    {-0.3f, 1.7f}};
    for (Size size : kSizes)
        for (int mode : kFieldModes)
            for (SMoveParams params : offsets) {
                // Each case draws a fresh source and destination from the fixture's shared
                // generator.
                Image src(size.width, size.height), dst(size.width, size.height);
                src.Fill(random_);
                dst.Fill(random_);
                ExpectSameBytes(
                    dst,
                    [&](Image& out) {
                        // A failing ASSERT_TRUE only leaves the lambda, so the byte comparison
                        // still runs for that case.
                        ASSERT_TRUE(SubEffect_Move_RenderByCUDA(
                            out.bytes.data(), out.pitch, src.bytes.data(), src.pitch, size.width,
                            size.height, mode, nullptr, params, true));
                    },
                    Describe("Move", size, mode,
                             std::to_string(params.offsetX) + "," +
                                 std::to_string(params.offsetY)));
            }
}

TEST_F(CpuFastPath, OpacityMatchesGenericRows) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The factors include values outside 0 to 1, near-overflow extremes, tiny values, NaN and both
    // infinities.
    const float factors[] = {0.f,   0.63f,  1.f,     0.001f, 0.999f, 1.5f, -0.4f,
                             1e30f, -1e30f, 3.4e38f, 1e-30f, nan,    inf,  -inf};
    for (Size size : kSizes)
        for (int mode : kFieldModes)
            for (float k : factors) {
                Image src(size.width, size.height), dst(size.width, size.height);
                src.Fill(random_);
                dst.Fill(random_);
                ExpectSameBytes(
                    dst,
                    [&](Image& out) {
                        ASSERT_TRUE(SubEffect_Opacity_RenderByCUDA(
                            out.bytes.data(), out.pitch, src.bytes.data(), src.pitch, size.width,
                            size.height, mode, nullptr, SOpacityParams{k}, true));
                    },
                    Describe("Opacity", size, mode, std::to_string(k)));
            }
}

TEST_F(CpuFastPath, ResizeMatchesGenericRows) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The factors cover shrinking and growing, negative, zero and tiny values, huge values and
    // non-finite values on either axis.
    const SResizeFactors factors[] = {{0.5f, 0.5f}, {1.5f, 1.5f},  {1.f, 1.f},      {0.37f, 2.1f},
                                      {3.f, 0.25f}, {-0.5f, 1.5f}, {1.5f, -2.f},    {1e-6f, 1.f},
                                      {1e9f, 1e9f}, {inf, 1.f},    {1.f, -inf},     {nan, 1.f},
                                      {1.f, nan},   {0.f, 1.f},    {0.999f, 1.001f}};
    for (Size size : kSizes)
        for (int mode : kFieldModes)
            for (SResizeFactors f : factors) {
                Image src(size.width, size.height), dst(size.width, size.height);
                src.Fill(random_);
                dst.Fill(random_);
                ExpectSameBytes(
                    dst,
                    [&](Image& out) {
                        ASSERT_TRUE(SubEffect_Resize_RenderByCUDA(
                            out.bytes.data(), out.pitch, src.bytes.data(), src.pitch, size.width,
                            size.height, mode, nullptr, f, true));
                    },
                    Describe("Resize", size, mode,
                             std::to_string(f.sizeX) + "," + std::to_string(f.sizeY)));
            }
}

TEST_F(CpuFastPath, RotateMatchesGenericRows) {
    struct Angles {
        float x, y, z;
        int view;
    };
    const Angles angles[] = {{0, 0, 0, 500},     {0, 0, 2, 500},   {0, 0, -90, 300},
                             {25, -35, 20, 200}, {80, 10, 0, 100}, {0, 89.9f, 0, 50}};
    for (Size size : kSizes)
        for (int mode : kFieldModes)
            for (const Angles& a : angles)
                for (int interlaced : {0, 1}) {
                    SRotateParams params{};
                    params.angleX = a.x;
                    params.angleY = a.y;
                    params.angleZ = a.z;
                    params.viewDistance = a.view;
                    // The centre sits a third of the way across and halfway down; for 37x23 that
                    // is (12, 11).
                    params.centerX = size.width / 3;
                    params.centerY = size.height / 2;
                    // Each angle set is rendered both with and without the interlaced flag.
                    params.isInterlaced = interlaced;
                    // RotateHomographyFor must report success for each angle set before rendering
                    // starts.
                    ASSERT_TRUE(RotateHomographyFor(params, size.width, size.height, 1.f));
                    Image src(size.width, size.height), dst(size.width, size.height);
                    src.Fill(random_);
                    dst.Fill(random_);
                    ExpectSameBytes(
                        dst,
                        [&](Image& out) {
                            ASSERT_TRUE(SubEffect_Rotate_RenderByCUDA(
                                out.bytes.data(), out.pitch, src.bytes.data(), src.pitch,
                                size.width, size.height, mode, nullptr, params, true));
                        },
                        Describe("Rotate", size, mode,
                                 std::to_string(a.z) + " interlaced " +
                                     std::to_string(interlaced)));
                }
}

TEST_F(CpuFastPath, RotateWithHostileHomographiesMatchesGenericRows) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A zero denominator (h6 x + h7 y + 1 == 0 at some pixels), NaN, infinities, huge scales.
    const float homographies[][8] = {
        {1, 0, 0, 0, 1, 0, -0.25f, 0},     {1, 0, 0, 0, 1, 0, 0, -1},
        {nan, 0, 0, 0, 1, 0, 0, 0},        {1, 0, inf, 0, 1, 0, 0, 0},
        {1e20f, 0, 0, 0, -1e20f, 0, 0, 0}, {0.5f, 0.1f, 3.3f, -0.2f, 0.7f, 1.1f, 0.001f, -0.002f}};
    for (Size size : kSizes)
        for (int mode : kFieldModes)
            for (const auto& h : homographies) {
                SRotateParams params{};
                // Only the eight homography values are set; every other field keeps its zero from
                // value-initialisation.
                std::memcpy(params.homography, h, sizeof(params.homography));
                Image src(size.width, size.height), dst(size.width, size.height);
                src.Fill(random_);
                dst.Fill(random_);
                ExpectSameBytes(
                    dst,
                    [&](Image& out) {
                        ASSERT_TRUE(SubEffect_Rotate_RenderByCUDA(
                            out.bytes.data(), out.pitch, src.bytes.data(), src.pitch, size.width,
                            size.height, mode, nullptr, params, true));
                    },
                    Describe("Rotate", size, mode, "hostile"));
            }
}

TEST_F(CpuFastPath, AfterImageAndMotionBlurMatchGenericRows) {
    for (Size size : kSizes)
        for (int mode : kFieldModes)
            for (int preMultiply : {0, 1})
                for (float weight : {0.3f, 0.7f, 0.95f, 1.f, 1.7f}) {
                    const SMotionBlurParams params{preMultiply, weight, preMultiply ? 0.f : 1.f};
                    Image src(size.width, size.height), dst(size.width, size.height);
                    src.Fill(random_);
                    dst.Fill(random_);
                    ExpectSameBytes(
                        dst,
                        [&](Image& out) {
                            // previous is a local of the lambda, so both runs start from 4 even if
                            // the call changes it.
                            int previous = 4;
                            ASSERT_TRUE(SubEffect_MotionBlur_RenderByCUDA(
                                out.bytes.data(), out.pitch, src.bytes.data(), src.pitch,
                                size.width, size.height, mode, nullptr, params, 5, &previous,
                                true));
                        },
                        Describe("MotionBlur", size, mode,
                                 std::to_string(preMultiply) + " " + std::to_string(weight)));
                }
}

TEST_F(CpuFastPath, BlurPassesMatchGenericLines) {
    const SBlurPassMessages messages{"bind", "unbind"};
    // Up to the sequential limit, one past it (the clamp counts), and radii beyond any line.
    for (Size size : kSizes)
        for (int mode : kFieldModes)
            for (int radius : {0, 1, 2, 5, 20, 100, 1000, 1001, 5000, 2147483647})
                for (bool vertical : {false, true}) {
                    Image src(size.width, size.height), dst(size.width, size.height);
                    src.Fill(random_);
                    dst.Fill(random_);
                    // The pass works on a field view, as the operations give it.
                    const int viewRows = mode == 2 ? size.height : size.height / 2;
                    if (viewRows <= 0)
                        continue;
                    const int offset = mode == 1 ? 1 : 0;
                    const int step = mode == 2 ? 1 : 2;
                    ExpectSameBytes(
                        dst,
                        [&](Image& out) {
                            // The field view is made by offsetting the start by one pitch for mode
                            // 1 and doubling the pitch for modes 0 and 1.
                            ASSERT_TRUE(RunBlurPassYuva(
                                vertical, out.bytes.data() + out.pitch * offset, out.pitch * step,
                                src.bytes.data() + src.pitch * offset, src.pitch * step, size.width,
                                viewRows, radius, nullptr, true, messages));
                        },
                        Describe(vertical ? "BlurY" : "BlurX", size, mode,
                                 "radius " + std::to_string(radius)));
                }
}

TEST_F(CpuFastPath, FloatBlurPassesMatchGenericLines) {
    const SBlurPassMessages messages{"bind", "unbind"};
    std::uniform_real_distribution<float> value(-300.f, 300.f);
    const float specials[] = {
        0.f, -0.f, 255.f, 1e30f, -1e30f, 1e-40f, std::numeric_limits<float>::infinity()};
    for (Size size : kSizes)
        for (int mode : kFieldModes)
            for (int radius : {-3, 0, 1, 2, 20, 100, 1000, 1001, 5000, 2147483647})
                for (bool vertical : {false, true}) {
                    // Float planes kept in images of the same size (4 bytes a sample).
                    Image src(size.width, size.height), dst(size.width, size.height);
                    dst.Fill(random_);
                    for (int y = 0; y < size.height; ++y) {
                        auto* row = reinterpret_cast<float*>(src.bytes.data() + src.pitch * y);
                        for (int x = 0; x < size.width; ++x)
                            row[x] = random_() % 50 == 0 ? specials[random_() % 7] : value(random_);
                    }
                    const int viewRows = mode == 2 ? size.height : size.height / 2;
                    if (viewRows <= 0)
                        continue;
                    const int offset = mode == 1 ? 1 : 0;
                    const int step = mode == 2 ? 1 : 2;
                    ExpectSameBytes(
                        dst,
                        [&](Image& out) {
                            ASSERT_TRUE(RunBlurPassFloat1(
                                vertical,
                                reinterpret_cast<float*>(out.bytes.data() + out.pitch * offset),
                                out.pitch * step,
                                reinterpret_cast<const float*>(src.bytes.data() +
                                                               src.pitch * offset),
                                src.pitch * step, size.width, viewRows, radius, nullptr, true,
                                messages));
                        },
                        Describe(vertical ? "FloatBlurY" : "FloatBlurX", size, mode,
                                 "radius " + std::to_string(radius)));
                }
}

// A plane of bytes with a pitch of its own.
struct Plane {
    // Twelve padding bytes follow each row, and they are compared along with the samples.
    Plane(int rowBytes, int rows) : pitch(rowBytes + 12), bytes(std::size_t(pitch) * rows) {}
    void Fill(std::mt19937& random) {
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
    }
    int pitch;
    std::vector<std::uint8_t> bytes;
};

// Both sides compared byte for byte after a run with the fast paths on and one with them off.
void ExpectSamePlanes(std::vector<Plane> planes,
                      const std::function<void(std::vector<Plane>&)>& run,
                      const std::string& what) {
    // The planes arrive by value; generic is a copy of them, so both runs start from identical
    // outputs in the same order.
    std::vector<Plane> generic = planes;
    SetCpuFastPathEnabled(false);
    run(generic);
    SetCpuFastPathEnabled(true);
    run(planes);
    for (std::size_t i = 0; i < planes.size(); ++i)
        EXPECT_TRUE(planes[i].bytes == generic[i].bytes) << what << ": plane " << i << " differs";
}

TEST_F(CpuFastPath, BorderConversionsMatchGenericRows) {
    // Widths around the vector steps (four and eight pairs), odd widths dropping their last pixel.
    const Size sizes[] = {{1, 1}, {2, 3}, {9, 5}, {17, 4}, {33, 7}, {130, 9}};
    for (Size size : sizes)
        for (int mode : kFieldModes) {
            const FrameGeometry geometry{size.width, size.height, mode == 2 ? 0 : 1};
            // A YUYV row holds width / 2 pixel pairs of 4 bytes, so width 9 gives 16 bytes and the
            // last pixel is dropped. A8 holds one byte per pixel and YUVA four.
            Plane yuyv(size.width / 2 * 4, size.height), a8(size.width, size.height),
                yuva(size.width * 4, size.height);
            yuyv.Fill(random_);
            a8.Fill(random_);
            yuva.Fill(random_);
            ExpectSamePlanes(
                {yuva},
                [&](std::vector<Plane>& out) {
                    // Only the YUVA output is compared here; the YUYV and A8 sources are shared by
                    // both runs.
                    ASSERT_TRUE(Image_YuvaCUDA_StartConvert_fromYuyvA8(
                        out[0].bytes.data(), out[0].pitch, yuyv.bytes.data(), yuyv.pitch,
                        a8.bytes.data(), a8.pitch, geometry, mode, nullptr, true));
                },
                Describe("FromYuyvA8", size, mode, ""));
            // The reverse conversion runs for each safe-colour value 0, 1 and 2, and both output
            // planes must match.
            for (int safeColor : {0, 1, 2})
                ExpectSamePlanes(
                    {yuyv, a8},
                    [&](std::vector<Plane>& out) {
                        ASSERT_TRUE(Image_YuvaCUDA_StartConvert_toYuyvA8(
                            out[0].bytes.data(), out[0].pitch, out[1].bytes.data(), out[1].pitch,
                            yuva.bytes.data(), yuva.pitch, geometry, mode, nullptr, safeColor,
                            true));
                    },
                    Describe("ToYuyvA8", size, mode, "safe colour " + std::to_string(safeColor)));
        }
}
} // namespace
