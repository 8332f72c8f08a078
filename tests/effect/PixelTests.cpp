// Arithmetic of the border operations on the CPU path: the conversions' edge cases, the Safe
// Color cut, the blend identities and aliasing, and the A13/A8 rows.
#include "tests/gpu/GpuTestSupport.h"

#include "effect/blend/AlphaBlend.h"
#include "effect/conversion/Image_YuvaCUDA.h"
#include "pixel/AlphaRows.h"
#include "pixel/PixelFormats.h"

#include <cstring>
#include <random>

using gputest::LogFolder;

namespace {
SYuva ToYuva(std::uint8_t y, std::uint8_t u, std::uint8_t v, std::uint8_t a) {
    return SYuva{y, u, v, a};
}
bool Same(SYuva p, SYuva q) {
    return p.y == q.y && p.u == q.u && p.v == q.v && p.a == q.a;
}

// One YUYV pair plus its alpha pair through the CPU conversion.
std::pair<SYuva, SYuva> FromYuyv(SYuyv pair, SA8A8 alpha) {
    SYuva out[2];
    Image_YuvaCUDA_StartConvert_fromYuyvA8(reinterpret_cast<std::uint8_t*>(out), 8,
                                           reinterpret_cast<std::uint8_t*>(&pair), 4,
                                           reinterpret_cast<std::uint8_t*>(&alpha), 2,
                                           FrameGeometry{2, 1, 0}, kFieldModeFrame, nullptr, true);
    return {out[0], out[1]};
}

std::pair<SYuyv, SA8A8> ToYuyv(SYuva p0, SYuva p1, int safeColor) {
    SYuva in[2] = {p0, p1};
    SYuyv pair{};
    SA8A8 alpha{};
    Image_YuvaCUDA_StartConvert_toYuyvA8(
        reinterpret_cast<std::uint8_t*>(&pair), 4, reinterpret_cast<std::uint8_t*>(&alpha), 2,
        reinterpret_cast<std::uint8_t*>(in), 8, FrameGeometry{2, 1, 0}, kFieldModeFrame, nullptr,
        safeColor, true);
    return {pair, alpha};
}

SImageBlock BlockOf(std::vector<SYuva>& pixels, int width, int height) {
    return SImageBlock{1, reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, width, height};
}
} // namespace

TEST(PixelFormats, ClampRangesFollowOpacity) {
    // a = 0: everything collapses to the black, neutral point.
    EXPECT_TRUE(Same(ClampYUV_byAlpha(ToYuva(255, 0, 255, 0), 0.f), ToYuva(16, 128, 128, 0)));
    // a = 1: the full byte range is legal.
    EXPECT_TRUE(Same(ClampYUV_byAlpha(ToYuva(0, 255, 0, 255), 1.f), ToYuva(0, 255, 0, 255)));
    // a = 0.5: Y' in [8, 136], U', V' in [64, 192].
    EXPECT_TRUE(Same(ClampYUV_byAlpha(ToYuva(0, 0, 255, 128), 0.5f), ToYuva(8, 64, 192, 128)));
    EXPECT_TRUE(
        Same(ClampYUV_byAlpha(ToYuva(255, 100, 130, 128), 0.5f), ToYuva(136, 100, 130, 128)));
}

TEST(PixelFormats, ConversionEdgeCases) {
    // A = 0 whatever the colour; A = 255 leaves every value as it is.
    auto [t0, t1] = FromYuyv(SYuyv{235, 10, 0, 250}, SA8A8{0, 0});
    EXPECT_TRUE(Same(t0, TransparentYuva()));
    EXPECT_TRUE(Same(t1, TransparentYuva()));
    auto [o0, o1] = FromYuyv(SYuyv{0, 255, 255, 1}, SA8A8{255, 255});
    EXPECT_TRUE(Same(o0, ToYuva(0, 255, 1, 255)));
    EXPECT_TRUE(Same(o1, ToYuva(255, 255, 1, 255)));
    // Each pixel is clamped by its own alpha; the chroma pair is not interpolated.
    auto [m0, m1] = FromYuyv(SYuyv{200, 250, 200, 5}, SA8A8{128, 255});
    EXPECT_TRUE(Same(m0, ToYuva(136, 192, 64, 128)));
    EXPECT_TRUE(Same(m1, ToYuva(200, 250, 5, 255)));

    // Back: chroma is the pair's mean with halves rounded up.
    auto [pair, alpha] = ToYuyv(ToYuva(50, 100, 7, 255), ToYuva(60, 101, 8, 255), 0);
    EXPECT_EQ(pair.y0, 50);
    EXPECT_EQ(pair.y1, 60);
    EXPECT_EQ(pair.u, 101);
    EXPECT_EQ(pair.v, 8);
    EXPECT_EQ(alpha.a0, 255);
    // A transparent pixel leaves as black whatever it held.
    auto [tp, ta] = ToYuyv(ToYuva(255, 0, 0, 0), ToYuva(255, 0, 0, 0), 0);
    EXPECT_EQ(tp.y0, 16);
    EXPECT_EQ(tp.u, 128);
    EXPECT_EQ(ta.a1, 0);
}

TEST(PixelFormats, SafeColorCut) {
    // The documented example: opaque Y 250, U 10 in both pixels leaves as Y 235, U 16.
    auto [cut, alpha] = ToYuyv(ToYuva(250, 10, 245, 255), ToYuva(250, 10, 245, 255), 1);
    EXPECT_EQ(cut.y0, 235);
    EXPECT_EQ(cut.y1, 235);
    EXPECT_EQ(cut.u, 16);
    EXPECT_EQ(cut.v, 240);
    EXPECT_EQ(alpha.a0, 255);
    auto [uncut, unused] = ToYuyv(ToYuva(250, 10, 245, 255), ToYuva(250, 10, 245, 255), 0);
    EXPECT_EQ(uncut.y0, 250);
    EXPECT_EQ(uncut.u, 10);
    // Chroma range scales with the smaller opacity of the pair; luma with each pixel's own.
    auto [half, a] = ToYuyv(ToYuva(0, 0, 255, 255), ToYuva(136, 64, 192, 128), 1);
    EXPECT_EQ(half.y0, 16);
    EXPECT_EQ(half.y1, 125); // trunc(16 + 219 * 128 / 255)
    EXPECT_EQ(half.u, 72);   // ceil(128 - 112 * 128 / 255)
    EXPECT_EQ(half.v, 184);  // floor(128 + 112 * 128 / 255)
    EXPECT_EQ(a.a1, 128);
}

TEST(AlphaBlend, IdentitiesAndAliasing) {
    LogFolder log;
    const int width = 7, height = 5;
    std::mt19937 random(5);
    std::vector<SYuva> upper(width * height), lower(width * height), third(width * height);
    for (auto& p : upper)
        p = ClampYUV_byAlpha(ToYuva(random(), random(), random(), random()), 0.f);
    for (auto& p : lower) {
        const std::uint8_t alpha = static_cast<std::uint8_t>(random());
        p = ClampYUV_byAlpha(ToYuva(random(), random(), random(), alpha), alpha / 255.f);
    }
    upper[0] = ToYuva(100, 90, 80, 255); // opaque upper: the upper pixel
    upper[1] = TransparentYuva();        // transparent upper: the lower pixel
    for (int i = 2; i < width * height; ++i) {
        const std::uint8_t alpha = static_cast<std::uint8_t>(random());
        upper[i] = ClampYUV_byAlpha(ToYuva(random(), random(), random(), alpha), alpha / 255.f);
    }
    auto U = BlockOf(upper, width, height), L = BlockOf(lower, width, height),
         T = BlockOf(third, width, height);
    ASSERT_TRUE(CAlphaBlend_AlphaBlend_NoRestrict(T, U, L, kFieldModeFrame, true));
    EXPECT_TRUE(Same(third[0], upper[0]));
    EXPECT_TRUE(Same(third[1], lower[1]));
    // A hand-computed pixel: u = (100, 128, 128, 128) over l = (200, 60, 160, 255).
    std::vector<SYuva> u1{ToYuva(100, 128, 128, 128)}, l1{ToYuva(200, 60, 160, 255)}, d1(1);
    auto U1 = BlockOf(u1, 1, 1), L1 = BlockOf(l1, 1, 1), D1 = BlockOf(d1, 1, 1);
    ASSERT_TRUE(CAlphaBlend_AlphaBlend_NoRestrict(D1, U1, L1, kFieldModeFrame, true));
    EXPECT_TRUE(Same(d1[0], ToYuva(192, 94, 144, 255)));

    // In place into the upper or the lower image gives what a third image got.
    std::vector<SYuva> upperCopy = upper, lowerCopy = lower;
    auto UC = BlockOf(upperCopy, width, height), LC = BlockOf(lowerCopy, width, height);
    ASSERT_TRUE(CAlphaBlend_AlphaBlend_NoRestrict(UC, UC, L, kFieldModeFrame, true));
    ASSERT_TRUE(CAlphaBlend_AlphaBlend_NoRestrict(LC, U, LC, kFieldModeFrame, true));
    for (int i = 0; i < width * height; ++i) {
        EXPECT_TRUE(Same(upperCopy[i], third[i])) << i;
        EXPECT_TRUE(Same(lowerCopy[i], third[i])) << i;
    }
    // One image as all three is refused and nothing is written.
    const std::vector<SYuva> before = upperCopy;
    EXPECT_FALSE(CAlphaBlend_AlphaBlend_NoRestrict(UC, UC, UC, kFieldModeFrame, true));
    EXPECT_EQ(std::memcmp(before.data(), upperCopy.data(), before.size() * 4), 0);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"pDst=pSrcUpperLayer=pSrcLowerLayer"});
}

TEST(AlphaBlend, FieldModeTouchesOnlyItsRows) {
    const int width = 3, height = 5;
    std::vector<SYuva> upper(width * height, ToYuva(50, 128, 128, 255)),
        lower(width * height, TransparentYuva()), dst(width * height, ToYuva(1, 2, 3, 4));
    auto U = BlockOf(upper, width, height), L = BlockOf(lower, width, height),
         D = BlockOf(dst, width, height);
    ASSERT_TRUE(CAlphaBlend_AlphaBlend_NoRestrict(D, U, L, kFieldModeSecond, true));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(dst[y * width + x].y, (y == 1 || y == 3) ? 50 : 1) << x << "," << y;
}

TEST(AlphaBlend, GpuPathNeedsTheKernelStream) {
    LogFolder log;
    gputest::InstallSim(gpu::SimDevice::Config{false, {}, 0, 0, 0, 0, 0});
    std::vector<SYuva> a(4), b(4);
    auto A = BlockOf(a, 2, 2), B = BlockOf(b, 2, 2);
    EXPECT_FALSE(CAlphaBlend_AlphaBlend_NoRestrict(A, A, B, kFieldModeFrame, false));
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"StreamK Not Valid", "GetStreamK ABlend NG"}));
}

TEST(AlphaRows, KnownValues) {
    const std::int16_t a13[] = {4096, 2048, 0, 1, 8, 9, 4095, -1, -4096, 32767, -32768};
    std::uint8_t a8[11];
    ConvertA13RowToA8(a8, a13, 11);
    EXPECT_EQ(a8[0], 255);
    EXPECT_EQ(a8[1], 128);
    EXPECT_EQ(a8[2], 0);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(a8[i], A13ToA8(a13[i])) << i;
    const std::uint8_t in[] = {255, 128, 0, 1};
    std::int16_t out[4];
    ConvertA8RowToA13(out, in, 2);
    EXPECT_EQ(out[0], 4096);
    EXPECT_EQ(out[1], 2056);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 16);
}

TEST(AlphaRows, VectorPathEqualsScalarRuleOnEveryValue) {
    if (!AlphaRowsHaveVectorPath())
        GTEST_SKIP() << "no vector path on this processor";
    // Every A13 value, at lengths and offsets that exercise the scalar tail.
    std::vector<std::int16_t> all(65536 + 13);
    for (int i = 0; i < 65536; ++i)
        all[i] = static_cast<std::int16_t>(i - 32768);
    for (int i = 0; i < 13; ++i)
        all[65536 + i] = static_cast<std::int16_t>(4096 - i);
    for (int start : {0, 3}) {
        const int count = static_cast<int>(all.size()) - start;
        std::vector<std::uint8_t> vector(count), scalar(count);
        ConvertA13RowToA8_Sse42(vector.data(), all.data() + start, count);
        ConvertA13RowToA8_Scalar(scalar.data(), all.data() + start, count);
        ASSERT_EQ(vector, scalar);
    }
    std::vector<std::uint8_t> bytes(256 + 6);
    for (int i = 0; i < 262; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    for (int pairs : {131, 128, 3, 0}) {
        std::vector<std::int16_t> vector(pairs * 2 + 1, -7), scalar(pairs * 2 + 1, -7);
        ConvertA8RowToA13_Sse42(vector.data(), bytes.data(), pairs);
        ConvertA8RowToA13_Scalar(scalar.data(), bytes.data(), pairs);
        ASSERT_EQ(vector, scalar) << pairs;
    }
    std::vector<std::uint8_t> every(256);
    for (int i = 0; i < 256; ++i)
        every[i] = static_cast<std::uint8_t>(i);
    std::vector<std::int16_t> vector(256), scalar(256);
    ConvertA8RowToA13_Sse42(vector.data(), every.data(), 128);
    ConvertA8RowToA13_Scalar(scalar.data(), every.data(), 128);
    EXPECT_EQ(vector, scalar);
}
