// Half-transparent colours survive a render that leaves the picture as it is: vmfx hands the
// plug-in premultiplied frames and reads its result back as such, so nothing darkens.
#include "VmfxProcess.h"

#include "hostkit/Png.h"
#include "model/VideoFilterParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr int kWidth = 96;
constexpr int kHeight = 40;
constexpr std::uint8_t kColours[][3] = {{255, 255, 255}, {255, 128, 0},   {40, 160, 255},
                                        {30, 200, 90},   {128, 128, 128}, {255, 0, 0}};
constexpr std::uint8_t kAlphas[] = {255, 192, 128, 64, 32};

// Six colours side by side, each in five bands of falling alpha.
hostkit::RgbaImage Swatches() {
    hostkit::RgbaImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            std::copy(kColours[x / 16], kColours[x / 16] + 3, p);
            p[3] = kAlphas[y / 8];
        }
    return image;
}

class VmfxColour : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vmfx-colour-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("TMPDIR", dir_.c_str(), 1);
        std::string error;
        ASSERT_TRUE(hostkit::WritePng(Path("still.png"), Swatches(), error)) << error;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // The frame keeps whole steps of premultiplied Y', U', V', and half a step of each is up
    // to 1.64 steps of a premultiplied colour: once alpha is divided out that is within two
    // steps from half transparency up, and grows as 255 / A below it.
    void ExpectColoursKept(const std::string& framePath) const {
        hostkit::RgbaImage rendered;
        std::string error;
        ASSERT_TRUE(hostkit::ReadPng(framePath, rendered, error)) << error;
        const hostkit::RgbaImage expected = Swatches();
        ASSERT_EQ(rendered.width, kWidth);
        ASSERT_EQ(rendered.height, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* want = expected.Pixel(x, y);
                const std::uint8_t* got = rendered.Pixel(x, y);
                const double bound = want[3] >= 128 ? 2 : 1.65 * 255 / want[3] + 0.5;
                ASSERT_EQ(got[3], want[3]) << x << "," << y;
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(std::abs(got[c] - want[c]), bound)
                        << "pixel " << x << "," << y << " channel " << c << " alpha "
                        << int(want[3]);
            }
    }

    fs::path dir_;
};

TEST_F(VmfxColour, OneLayerWithoutEffectsKeepsHalfTransparentColours) {
    CVideoFilterParameter record;
    record.SetDefaultRecord();
    ASSERT_EQ(record.layers.layers.size(), 1u);
    ASSERT_TRUE(record.layers.layers[0]->effects.empty());
    std::vector<std::uint8_t> bytes(record.GetPackedSize());
    ASSERT_TRUE(record.Pack(bytes.data(), bytes.size()));
    std::ofstream(Path("plain.pck"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    const VmfxRun run =
        RunVmfx({"render", "--input", Path("still.png"), "--package", Path("plain.pck"), "--size",
                 "96x40", "--first", "0", "--last", "0", "--sheet-step", "0", "-o", Path("out")});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ExpectColoursKept(Path("out/frame_0000.png"));
}

// Preset 45 fades the picture in through a blur that clears by frame 25; from then on every
// frame is the picture itself.
TEST_F(VmfxColour, SettledPresetFrameKeepsHalfTransparentColours) {
    const VmfxRun run =
        RunVmfx({"render", "--input", Path("still.png"), "--size", "96x40", "--preset", "45",
                 "--first", "0", "--last", "35", "--sheet-step", "0", "-o", Path("out")});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ExpectColoursKept(Path("out/frame_0035.png"));
}
} // namespace
