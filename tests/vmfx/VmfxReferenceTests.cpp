// vmfx renders a preset over a PNG sequence, frame for frame as the references kept in the
// repository. VMFX_UPDATE_REFERENCES=1 writes the references anew from the current render.
#include "VmfxProcess.h"

#include "hostkit/Png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr int kWidth = 96;
constexpr int kHeight = 54;

// A clip that moves: a bar whose position and colour change from frame to frame, with
// partly transparent edges, so that Move, Blur and the After Image trail all show.
hostkit::RgbaImage ClipFrame(int index) {
    hostkit::RgbaImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            const int left = 20 + index * 3, right = 70 + index * 3;
            const bool inside = x >= left && x < right && y >= 18 && y < 36;
            const bool edge = inside && (x == left || x == right - 1 || y == 18 || y == 35);
            p[0] = static_cast<std::uint8_t>(200 + index * 10);
            p[1] = static_cast<std::uint8_t>(x * 2);
            p[2] = static_cast<std::uint8_t>(255 - y * 4);
            p[3] = inside ? (edge ? 128 : 255) : 0;
        }
    return image;
}

TEST(VmfxReference, PresetOverPngSequenceMatchesReferences) {
    const fs::path dir = fs::temp_directory_path() / ("vmfx-ref-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "in");
    setenv("TMPDIR", dir.c_str(), 1);
    std::string error;
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "clip_%04d.png", i);
        ASSERT_TRUE(hostkit::WritePng((dir / "in" / name).string(), ClipFrame(i), error)) << error;
    }

    // Preset 1 brings the clip in from the left (Move, Blur, After Image) over frames 0..9.
    const VmfxRun run =
        RunVmfx({"render", "--preset", "1", "--input", (dir / "in/clip_%04d.png").string(),
                 "--size", "96x54", "--first", "5", "--last", "8", "--sheet-step", "0", "-o",
                 (dir / "out").string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const fs::path references = fs::path(VMFX_SOURCE_DIR) / "tests/vmfx/reference";
    const bool update = std::getenv("VMFX_UPDATE_REFERENCES") != nullptr;
    for (int frame = 5; frame <= 8; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", frame);
        hostkit::RgbaImage rendered, expected;
        ASSERT_TRUE(hostkit::ReadPng((dir / "out" / name).string(), rendered, error)) << error;
        if (update) {
            fs::create_directories(references);
            ASSERT_TRUE(hostkit::WritePng((references / ("preset1_" + std::string(name))).string(),
                                          rendered, error));
            continue;
        }
        ASSERT_TRUE(hostkit::ReadPng((references / ("preset1_" + std::string(name))).string(),
                                     expected, error))
            << error;
        ASSERT_EQ(rendered.width, expected.width);
        ASSERT_EQ(rendered.height, expected.height);
        int worst = 0;
        for (std::size_t i = 0; i < rendered.pixels.size(); ++i)
            worst = std::max(worst, std::abs(rendered.pixels[i] - expected.pixels[i]));
        EXPECT_LE(worst, 1) << name;
    }
    fs::remove_all(dir);
}
} // namespace
