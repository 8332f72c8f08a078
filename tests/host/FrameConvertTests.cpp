// RGBA pictures to and from editor frames (YUYV plus A13 alpha).
#include "hostkit/FrameConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {
using namespace hostkit;

TEST(AlphaConversion, KeyValuesAndEveryByteRoundTrip) {
    EXPECT_EQ(AlphaToA13(0), 0);
    EXPECT_EQ(AlphaToA13(128), 2056);
    EXPECT_EQ(AlphaToA13(255), 4096);
    for (int a = 0; a < 256; ++a)
        EXPECT_EQ(A13ToAlpha(AlphaToA13(static_cast<std::uint8_t>(a))), a);
    EXPECT_EQ(A13ToAlpha(-7), 0);
    EXPECT_EQ(A13ToAlpha(5000), 255);
}

TEST(FrameConvert, OpaqueGreyRampRoundTripsWithinOneStep) {
    RgbaImage ramp(256, 2);
    for (int y = 0; y < ramp.height; ++y)
        for (int x = 0; x < ramp.width; ++x) {
            std::uint8_t* p = ramp.Pixel(x, y);
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x);
            p[3] = 255;
        }
    ComPtr<VideoFrame> frame = FrameFromRgba(ramp, AlphaMode::Straight);
    ASSERT_TRUE(frame);
    // Grey has neutral chroma and studio-range luma.
    EXPECT_EQ(frame->YuyvRow(0)[0], 16);
    EXPECT_EQ(frame->YuyvRow(0)[1], 128);
    EXPECT_EQ(frame->YuyvRow(0)[3], 128);
    EXPECT_EQ(frame->YuyvRow(0)[(255 / 2) * 4 + 2], 235);
    EXPECT_EQ(frame->AlphaRow(1)[100], 4096);

    RgbaImage back;
    ASSERT_TRUE(FrameToRgba(frame.Get(), AlphaMode::Straight, back));
    ASSERT_EQ(back.width, 256);
    ASSERT_EQ(back.height, 2);
    for (int y = 0; y < back.height; ++y)
        for (int x = 0; x < back.width; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_LE(std::abs(back.Pixel(x, y)[c] - ramp.Pixel(x, y)[c]), 1)
                    << x << "," << y << " channel " << c;
}

TEST(FrameConvert, AlphaZeroHalfAndFullAreExactInA13) {
    RgbaImage image(3, 1);
    const std::uint8_t alphas[] = {0, 128, 255};
    for (int x = 0; x < 3; ++x) {
        std::uint8_t* p = image.Pixel(x, 0);
        p[0] = 200;
        p[1] = 40;
        p[2] = 90;
        p[3] = alphas[x];
    }
    ComPtr<VideoFrame> frame = FrameFromRgba(image, AlphaMode::Straight);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->AlphaRow(0)[0], 0);
    EXPECT_EQ(frame->AlphaRow(0)[1], 2056);
    EXPECT_EQ(frame->AlphaRow(0)[2], 4096);
    RgbaImage back;
    ASSERT_TRUE(FrameToRgba(frame.Get(), AlphaMode::Straight, back));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(back.Pixel(x, 0)[3], alphas[x]);
}

// BT.709 studio-range primaries, and the pair's chroma as the mean of its two pixels.
TEST(FrameConvert, PrimariesAndPairChroma) {
    RgbaImage image(2, 1);
    const std::uint8_t red[4] = {255, 0, 0, 255};
    const std::uint8_t blue[4] = {0, 0, 255, 255};
    std::copy(red, red + 4, image.Pixel(0, 0));
    std::copy(blue, blue + 4, image.Pixel(1, 0));
    ComPtr<VideoFrame> frame = FrameFromRgba(image, AlphaMode::Straight);
    ASSERT_TRUE(frame);
    const std::uint8_t* e = frame->YuyvRow(0);
    EXPECT_EQ(e[0], 63); // 16 + 219 * 0.2126
    EXPECT_EQ(e[2], 32); // 16 + 219 * 0.0722
    // Red alone: Cb 102, Cr 240; blue alone: Cb 240, Cr 118.
    EXPECT_EQ(e[1], 171);
    EXPECT_EQ(e[3], 179);
}

// The frame holds colour premultiplied around (16, 128, 128): half-transparent white is luma
// 16 + 219 * 128 / 255 = 125.9, whether the picture says so straight or premultiplied, and a
// transparent pixel is video black with neutral chroma.
TEST(FrameConvert, FramesHoldPremultipliedColour) {
    struct Case {
        AlphaMode mode;
        std::uint8_t pixel[4];
        std::uint8_t y, u, v; // a pair of two such pixels
    } cases[] = {
        {AlphaMode::Straight, {255, 255, 255, 128}, 126, 128, 128},
        {AlphaMode::Premultiplied, {128, 128, 128, 128}, 126, 128, 128},
        {AlphaMode::Straight, {255, 255, 255, 0}, 16, 128, 128},
        {AlphaMode::Straight, {90, 200, 10, 0}, 16, 128, 128},
        // Opaque red is (63, 102, 240); at a = 64 / 255: 16 + 46.6 * a, 128 - 25.7 * a,
        // 128 + 112 * a.
        {AlphaMode::Straight, {255, 0, 0, 255}, 63, 102, 240},
        {AlphaMode::Straight, {255, 0, 0, 64}, 28, 122, 156},
        {AlphaMode::Premultiplied, {64, 0, 0, 64}, 28, 122, 156},
        // Premultiplied colour above its alpha is cut to the alpha.
        {AlphaMode::Premultiplied, {255, 0, 0, 64}, 28, 122, 156},
    };
    for (const Case& c : cases) {
        RgbaImage image(2, 1);
        std::copy(c.pixel, c.pixel + 4, image.Pixel(0, 0));
        std::copy(c.pixel, c.pixel + 4, image.Pixel(1, 0));
        ComPtr<VideoFrame> frame = FrameFromRgba(image, c.mode);
        ASSERT_TRUE(frame);
        const std::uint8_t* e = frame->YuyvRow(0);
        EXPECT_EQ(e[0], c.y) << int(c.pixel[0]) << "," << int(c.pixel[3]);
        EXPECT_EQ(e[2], c.y) << int(c.pixel[0]) << "," << int(c.pixel[3]);
        EXPECT_EQ(e[1], c.u) << int(c.pixel[0]) << "," << int(c.pixel[3]);
        EXPECT_EQ(e[3], c.v) << int(c.pixel[0]) << "," << int(c.pixel[3]);
    }
}

// The pair's chroma is the mean of the two premultiplied chroma values: opaque red beside a
// transparent pixel gives Cr 128 + 112 / 2, not red's 240.
TEST(FrameConvert, PairChromaIsMeanOfPremultipliedChroma) {
    RgbaImage image(2, 1);
    const std::uint8_t red[4] = {255, 0, 0, 255};
    const std::uint8_t clear[4] = {0, 255, 0, 0};
    std::copy(red, red + 4, image.Pixel(0, 0));
    std::copy(clear, clear + 4, image.Pixel(1, 0));
    ComPtr<VideoFrame> frame = FrameFromRgba(image, AlphaMode::Straight);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->YuyvRow(0)[1], 115); // 128 - 25.7 / 2
    EXPECT_EQ(frame->YuyvRow(0)[3], 184);
    EXPECT_EQ(frame->YuyvRow(0)[2], 16);
}

// Straight colours come back from the frame at every alpha. The frame keeps whole steps of
// premultiplied Y', U', V': half a step of each is up to 1.64 steps of premultiplied red, green
// or blue (the largest matrix row, blue: 1.164 / 2 + 2.112 / 2), which dividing by a = A / 255
// widens as alpha falls, plus the last rounding. Transparent pixels read as 0, 0, 0, 0 and
// premultiplied pictures come back premultiplied.
TEST(FrameConvert, ColoursRoundTripAtEveryAlpha) {
    const std::uint8_t colours[][3] = {{255, 255, 255}, {255, 128, 0}, {0, 0, 0},
                                       {30, 200, 90},   {0, 0, 255},   {128, 128, 128}};
    for (const auto& colour : colours)
        for (int a = 0; a < 256; ++a) {
            RgbaImage image(2, 1);
            for (int x = 0; x < 2; ++x) {
                std::copy(colour, colour + 3, image.Pixel(x, 0));
                image.Pixel(x, 0)[3] = static_cast<std::uint8_t>(a);
            }
            ComPtr<VideoFrame> frame = FrameFromRgba(image, AlphaMode::Straight);
            ASSERT_TRUE(frame);
            RgbaImage straight, premultiplied;
            ASSERT_TRUE(FrameToRgba(frame.Get(), AlphaMode::Straight, straight));
            ASSERT_TRUE(FrameToRgba(frame.Get(), AlphaMode::Premultiplied, premultiplied));
            const double bound = 1.65 * 255 / std::max(a, 1) + 0.5;
            for (int c = 0; c < 3; ++c) {
                if (a == 0) {
                    EXPECT_EQ(straight.Pixel(1, 0)[c], 0);
                    continue;
                }
                EXPECT_LE(std::abs(straight.Pixel(1, 0)[c] - colour[c]), bound)
                    << "colour " << int(colour[0]) << "," << int(colour[1]) << "," << int(colour[2])
                    << " alpha " << a << " channel " << c;
                const double expected = colour[c] * a / 255.0;
                EXPECT_LE(std::abs(premultiplied.Pixel(1, 0)[c] - expected), 2.15)
                    << "alpha " << a << " channel " << c;
                EXPECT_LE(premultiplied.Pixel(1, 0)[c], a);
            }
            EXPECT_EQ(straight.Pixel(1, 0)[3], a);
        }
}

// The integer rules against the BT.709 formulas in doubles, on pixels of every kind.
TEST(FrameConvert, IntegerRulesFollowTheFormulas) {
    const double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    std::srand(7);
    int exact = 0, total = 0;
    for (int i = 0; i < 20000; ++i) {
        std::uint8_t p[8];
        for (std::uint8_t& byte : p)
            byte = static_cast<std::uint8_t>(std::rand());
        std::uint8_t e[4];
        RgbaRowToFrameRowReference(p, 2, AlphaMode::Straight, e, nullptr);
        double y[2], u[2], v[2];
        for (int k = 0; k < 2; ++k) {
            const double a = p[k * 4 + 3] / 255.0;
            const double r = p[k * 4], g = p[k * 4 + 1], b = p[k * 4 + 2];
            const double l = kr * r + kg * g + kb * b;
            y[k] = 16 + l * 219 / 255 * a;
            u[k] = 128 + (b - l) / (2 * (1 - kb)) * 224 / 255 * a;
            v[k] = 128 + (r - l) / (2 * (1 - kr)) * 224 / 255 * a;
        }
        const double want[4] = {y[0], (u[0] + u[1]) / 2, y[1], (v[0] + v[1]) / 2};
        for (int c = 0; c < 4; ++c) {
            ASSERT_LE(std::abs(e[c] - want[c]), 0.51) << i << " byte " << c;
            exact += e[c] == static_cast<int>(want[c] + 0.5);
            ++total;
        }
    }
    EXPECT_GT(exact, total * 999 / 1000);
}

TEST(FrameConvert, PaddedStridesOddWidthAndMissingAlpha) {
    VideoFrameLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.yuyvStride = 32;
    layout.alphaStride = 40;
    ComPtr<VideoFrame> frame = VideoFrame::Create(layout);
    ASSERT_TRUE(frame);
    RgbaImage image(3, 2);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : 60 + i);
    ASSERT_TRUE(RgbaToFrame(image, AlphaMode::Straight, frame.Get()));
    // Padding beyond the two pairs and three alpha values is untouched.
    EXPECT_EQ(frame->YuyvRow(0)[8], 16);
    EXPECT_EQ(frame->AlphaRow(1)[3], 0);
    EXPECT_EQ(frame->AlphaRow(1)[2], 4096);

    // Without an alpha plane the frame holds the picture over black, and reads as opaque.
    ComPtr<VideoFrame> noAlpha = VideoFrame::Create(3, 2, false);
    image.Pixel(0, 0)[3] = 0;
    ASSERT_TRUE(RgbaToFrame(image, AlphaMode::Straight, noAlpha.Get()));
    RgbaImage back;
    ASSERT_TRUE(FrameToRgba(noAlpha.Get(), AlphaMode::Straight, back));
    EXPECT_EQ(back.Pixel(2, 1)[3], 255);
    EXPECT_EQ(noAlpha->YuyvRow(0)[0], 16);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(back.Pixel(0, 0)[c], c == 3 ? 255 : 0) << c;

    // A picture of another size is refused.
    EXPECT_FALSE(RgbaToFrame(RgbaImage(4, 2), AlphaMode::Straight, frame.Get()));
    EXPECT_FALSE(FrameToRgba(nullptr, AlphaMode::Straight, back));
}
} // namespace

namespace {
using namespace hostkit;

// The vector rows give the reference's bytes exactly, on noise (out-of-range frame values,
// negative and oversized A13 included), every alpha, both picture modes and widths that leave
// every kind of remainder.
TEST(FrameRows, FastRowsEqualTheReferenceOnNoise) {
    std::mt19937 random(11);
    const auto byte = [&] {
        const std::uint32_t r = random();
        // Alphas of 0 and 255 are common in real pictures: give them a fair share.
        return static_cast<std::uint8_t>(r % 7 == 0 ? 0 : r % 7 == 1 ? 255 : r >> 8);
    };
    for (int width : {1, 2, 3, 6, 7, 8, 9, 15, 16, 17, 31, 33, 64, 101, 1919, 1920}) {
        const int pairs = (width + 1) / 2;
        for (AlphaMode mode : {AlphaMode::Straight, AlphaMode::Premultiplied})
            for (int round = 0; round < 8; ++round) {
                std::vector<std::uint8_t> rgba(width * 4);
                for (std::uint8_t& b : rgba)
                    b = byte();
                std::vector<std::uint8_t> fastYuyv(pairs * 4 + 4, 0xAB), refYuyv = fastYuyv;
                std::vector<std::uint16_t> fastA13(width + 1, 0xABCD), refA13 = fastA13;
                RgbaRowToFrameRow(rgba.data(), width, mode, fastYuyv.data(), fastA13.data());
                RgbaRowToFrameRowReference(rgba.data(), width, mode, refYuyv.data(), refA13.data());
                ASSERT_EQ(fastYuyv, refYuyv) << "width " << width << " round " << round;
                ASSERT_EQ(fastA13, refA13) << "width " << width << " round " << round;

                std::vector<std::uint8_t> yuyv(pairs * 4);
                for (std::uint8_t& b : yuyv)
                    b = static_cast<std::uint8_t>(random());
                std::vector<std::uint16_t> a13(width);
                for (std::uint16_t& a : a13) {
                    const std::uint32_t r = random();
                    a = static_cast<std::uint16_t>(r % 5 == 0   ? 4096
                                                   : r % 5 == 1 ? r >> 16 // any signed value
                                                                : (r >> 8) % 4097);
                }
                for (const std::uint16_t* alpha :
                     {a13.data(), static_cast<std::uint16_t*>(nullptr)}) {
                    std::vector<std::uint8_t> fast(width * 4 + 4, 0xCD), ref = fast;
                    FrameRowToRgbaRow(yuyv.data(), alpha, width, mode, fast.data());
                    FrameRowToRgbaRowReference(yuyv.data(), alpha, width, mode, ref.data());
                    ASSERT_EQ(fast, ref) << "width " << width << " round " << round
                                         << (alpha ? "" : " without alpha");
                }
            }
    }
}
} // namespace
