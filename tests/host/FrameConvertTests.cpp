// RGBA pictures to and from editor frames (YUYV plus A13 alpha).
#include "hostkit/FrameConvert.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(FrameConvert, PremultipliedPicturesAreStoredStraight) {
    RgbaImage premultiplied(2, 1);
    const std::uint8_t halfWhite[4] = {128, 128, 128, 128};
    const std::uint8_t clear[4] = {0, 0, 0, 0};
    std::copy(halfWhite, halfWhite + 4, premultiplied.Pixel(0, 0));
    std::copy(clear, clear + 4, premultiplied.Pixel(1, 0));
    ComPtr<VideoFrame> frame = FrameFromRgba(premultiplied, AlphaMode::Premultiplied);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->YuyvRow(0)[0], 235); // white once unpremultiplied
    EXPECT_EQ(frame->YuyvRow(0)[2], 16);

    RgbaImage back;
    ASSERT_TRUE(FrameToRgba(frame.Get(), AlphaMode::Premultiplied, back));
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(back.Pixel(0, 0)[c], halfWhite[c], 1) << c;
        EXPECT_EQ(back.Pixel(1, 0)[c], 0) << c;
    }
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

    ComPtr<VideoFrame> noAlpha = VideoFrame::Create(3, 2, false);
    ASSERT_TRUE(RgbaToFrame(image, AlphaMode::Straight, noAlpha.Get()));
    RgbaImage back;
    ASSERT_TRUE(FrameToRgba(noAlpha.Get(), AlphaMode::Straight, back));
    EXPECT_EQ(back.Pixel(2, 1)[3], 255);

    // A picture of another size is refused.
    EXPECT_FALSE(RgbaToFrame(RgbaImage(4, 2), AlphaMode::Straight, frame.Get()));
    EXPECT_FALSE(FrameToRgba(nullptr, AlphaMode::Straight, back));
}
} // namespace
