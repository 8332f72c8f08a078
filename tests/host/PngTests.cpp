// PNG files to and from RGBA pictures.
#include "hostkit/Png.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
using hostkit::ReadPng;
using hostkit::RgbaImage;
using hostkit::WritePng;

std::string TempPath(const std::string& name) {
    // The process id in the name keeps parallel test processes that share the temp directory from
    // overwriting each other's files.
    return (std::filesystem::path(::testing::TempDir()) / (std::to_string(::getpid()) + "-" + name))
        .string();
}

// Writes a PNG of another colour type straight through libpng, as other programs save them.
void WriteRawPng(const std::string& path, int width, int height, int colorType, int depth,
                 const std::vector<std::uint8_t>& rows, const std::vector<png_color>& palette = {},
                 const std::vector<png_byte>& transparency = {}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, depth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency chunks are written only for the cases that supply them.
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!transparency.empty())
        png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()),
                     nullptr);
    png_write_info(png, info);
    // Every row has the same length, so the buffer divides evenly by height; the gray1 case, for
    // example, has one byte for its one row of two 1-bit pixels.
    const std::size_t rowBytes = rows.size() / height;
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows.data() + y * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

TEST(Png, WriteThenReadGivesTheSamePixels) {
    RgbaImage image(7, 5);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::string path = TempPath("roundtrip.png");
    std::string error;
    ASSERT_TRUE(WritePng(path, image, error)) << error;
    RgbaImage back;
    ASSERT_TRUE(ReadPng(path, back, error)) << error;
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    // The whole RGBA buffer must match, alpha included.
    EXPECT_EQ(back.pixels, image.pixels);
    std::filesystem::remove(path);
}

struct ConvertedInput {
    const char* name;
    int colorType;
    int depth;
    std::vector<std::uint8_t> rows; // one row of two pixels
    // Two RGBA pixels, eight bytes, as ReadPng should produce them.
    std::vector<std::uint8_t> expected;
};

TEST(Png, OtherColourTypesReadAsRgba8) {
    const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 50}};
    // Traced cases: gray1 0x40 has top bits 0 and 1, so black then white, widened to 0 and 255.
    // rgb16 keeps the high byte of each sample, so 0x8080 reads as 128. Palette indices 1 and 0
    // take their colours with alphas 64 and 255.
    const ConvertedInput cases[] = {
        {"gray8", PNG_COLOR_TYPE_GRAY, 8, {0, 200}, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"gray-alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         {50, 128, 255, 0},
         {50, 50, 50, 128, 255, 255, 255, 0}},
        {"gray1", PNG_COLOR_TYPE_GRAY, 1, {0x40}, {0, 0, 0, 255, 255, 255, 255, 255}},
        {"rgb16",
         PNG_COLOR_TYPE_RGB,
         16,
         {0xFF, 0xFF, 0, 0, 0x80, 0x80, 0, 0, 0, 0, 0xFF, 0xFF},
         {255, 0, 128, 255, 0, 0, 255, 255}},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {200, 100, 50, 64, 10, 20, 30, 255}},
    };
    for (const ConvertedInput& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(std::string(c.name) + ".png");
        const bool paletted = c.colorType == PNG_COLOR_TYPE_PALETTE;
        // Transparency entries 255 and 64 belong to palette indices 0 and 1 in that order.
        WriteRawPng(path, 2, 1, c.colorType, c.depth, c.rows,
                    paletted ? palette : std::vector<png_color>{},
                    paletted ? std::vector<png_byte>{255, 64} : std::vector<png_byte>{});
        RgbaImage image;
        std::string error;
        ASSERT_TRUE(ReadPng(path, image, error)) << error;
        ASSERT_EQ(image.width, 2);
        EXPECT_EQ(image.pixels, c.expected);
        std::filesystem::remove(path);
    }
}

TEST(Png, UnreadableFilesGiveAClearError) {
    RgbaImage image;
    std::string error;
    EXPECT_FALSE(ReadPng("/nonexistent/picture.png", image, error));
    // The error text carries the path and the system's reason.
    EXPECT_EQ(error, "cannot open /nonexistent/picture.png: No such file or directory");

    const std::string text = TempPath("text.png");
    std::ofstream(text) << "not a picture at all";
    EXPECT_FALSE(ReadPng(text, image, error));
    // Content that is not a PNG is named as such, not reported as a read error.
    EXPECT_EQ(error, text + " is not a PNG file");

    // A real PNG cut short in its image data.
    RgbaImage picture(64, 64);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
    const std::string cut = TempPath("cut.png");
    ASSERT_TRUE(WritePng(cut, picture, error)) << error;
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    EXPECT_FALSE(ReadPng(cut, image, error));
    // Only the prefix is fixed. libpng's own message follows it, and the next check requires that
    // message to be non-empty.
    EXPECT_EQ(error.rfind("cannot read " + cut + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), ("cannot read " + cut + ": ").size());

    EXPECT_FALSE(WritePng("/nonexistent/out.png", picture, error));
    EXPECT_EQ(error, "cannot create /nonexistent/out.png: No such file or directory");
    // An empty image cannot be written; only the failure is checked here, not its message.
    EXPECT_FALSE(WritePng(cut, RgbaImage(), error));
    std::filesystem::remove(text);
    std::filesystem::remove(cut);
}
} // namespace
