// Every built-in preset through the loaded module at a small size, a few frames each, on the
// CPU path (the module as shipped, no GPU) and on the software GPU (the module's test build),
// against reference images kept beside this file. Each reference packs one rendered frame
// losslessly: red = Y, green = the pixel's chroma byte (U for even pixels, V for odd ones),
// blue = alpha as A8, opaque.
//
// VMFX_UPDATE_PRESET_REFERENCES=1 writes the CPU path's frames as the new references.
#include "tests/render/RenderTestSupport.h"

#include "hostkit/FrameConvert.h"
#include "hostkit/Png.h"
#include "model/PresetTable.h"
#include "model/Presets.h"
#include "pixel/AlphaRows.h"

#include <cmath>

namespace {
using rendertest::PlugIn;

constexpr int kWidth = 64;
constexpr int kHeight = 36;

// A title drawn by arithmetic (no fonts, so the same everywhere): white bars as letters, a
// coloured band under them and a half-transparent disc, with soft edges.
ComPtr<hostkit::VideoFrame> TitleFrame() {
    hostkit::RgbaImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = image.Row(y) + 4 * x;
            p[0] = p[1] = p[2] = p[3] = 0;
            const bool letter = y >= 8 && y < 18 && x >= 10 && x < 54 && (x / 4) % 2 == 0;
            const bool band = y >= 21 && y < 26 && x >= 8 && x < 56;
            const float dx = x - 52.f, dy = y - 8.f;
            const float disc = std::sqrt(dx * dx + dy * dy);
            if (letter) {
                p[0] = p[1] = p[2] = 255;
                p[3] = (x % 4 == 1 || x % 4 == 2) ? 255 : 160;
            } else if (band) {
                p[0] = static_cast<std::uint8_t>(40 + 2 * x);
                p[1] = 90;
                p[2] = 230;
                p[3] = 255;
            } else if (disc < 7.f) {
                p[0] = 255;
                p[1] = 170;
                p[2] = 30;
                p[3] = disc < 6.f ? 170 : 80;
            }
        }
    return hostkit::FrameFromRgba(image, hostkit::AlphaMode::Straight);
}

hostkit::RgbaImage Packed(hostkit::VideoFrame* frame) {
    hostkit::RgbaImage out(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* yuyv = frame->YuyvRow(y);
        std::uint8_t a8[kWidth];
        ConvertA13RowToA8(a8, reinterpret_cast<const std::int16_t*>(frame->AlphaRow(y)), kWidth);
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = out.Row(y) + 4 * x;
            p[0] = yuyv[2 * x];
            p[1] = yuyv[(x / 2) * 4 + (x % 2 == 0 ? 1 : 3)];
            p[2] = a8[x];
            p[3] = 255;
        }
    }
    return out;
}

std::string ReferencePath(int id, int frame) {
    return std::string(VMFX_OPS2_REFERENCE_DIR) + "/preset" + std::to_string(id) + "_frame" +
           std::to_string(frame) + ".png";
}

bool Updating() {
    const char* value = std::getenv("VMFX_UPDATE_PRESET_REFERENCES");
    return value && std::string(value) == "1";
}

struct Difference {
    int largest = 0;
    long long beyondOne = 0; // bytes that differ by more than one step
};

Difference Compare(const hostkit::RgbaImage& a, const hostkit::RgbaImage& b) {
    Difference d;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const int step = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        d.largest = std::max(d.largest, step);
        d.beyondOne += step > 1;
    }
    return d;
}

// Renders every preset at frames 0, the middle of its length and the frame after (so motion
// blur and after images blend); calls check(id, frame, packed) for each.
template <class Check> void RenderEveryPreset(PlugIn& plugIn, Check check) {
    auto source = TitleFrame();
    ASSERT_TRUE(source);
    int presets = 0;
    for (std::int32_t id = 0; id < kPresetTableEnd; ++id) {
        const SPresetEntry* entry = GetPresetInfo(id);
        if (!entry || entry->isCategory)
            continue;
        ++presets;
        CVideoFilterParameter record;
        ASSERT_TRUE(GetPreset(id, record.layers)) << id;
        const int length = record.layers.LastKeyFrame();
        const int middle = length / 2;
        auto instance = plugIn.Instance(record);
        ASSERT_TRUE(instance) << id;
        hostkit::RenderJob job(instance.Get(),
                               hostkit::RenderInfo::Create(kWidth, kHeight, kHvxProgressive));
        ASSERT_EQ(S_OK, job.Begin()) << id;
        for (int frame : {0, middle, middle + 1}) {
            auto out = hostkit::VideoFrame::Create(kWidth, kHeight);
            ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), frame, rendertest::Tag(frame)))
                << "preset " << id << " frame " << frame;
            check(id, frame, Packed(out.Get()));
        }
        EXPECT_EQ(S_OK, job.End());
    }
    EXPECT_EQ(presets, 42);
}
} // namespace

TEST(PresetRender, CpuPathMatchesTheReferences) {
    rendertest::LogFolder log;
    PlugIn plugIn(PlugIn::Build::kReal);
    ASSERT_TRUE(plugIn.Loaded()) << plugIn.Error();
    const bool update = Updating();
    RenderEveryPreset(plugIn, [&](int id, int frame, const hostkit::RgbaImage& image) {
        std::string error;
        if (update) {
            EXPECT_TRUE(hostkit::WritePng(ReferencePath(id, frame), image, error)) << error;
            return;
        }
        hostkit::RgbaImage reference;
        ASSERT_TRUE(hostkit::ReadPng(ReferencePath(id, frame), reference, error)) << error;
        const Difference d = Compare(image, reference);
        EXPECT_LE(d.largest, 1) << "preset " << id << " frame " << frame;
    });
}

// The device's texture unit weighs with 8-bit fractions where the CPU path is exact, and the
// differences of one step can add up along a chain of operations: most bytes agree within one
// step, none by much more.
TEST(PresetRender, SoftwareGpuPathMatchesTheReferences) {
    rendertest::LogFolder log;
    PlugIn plugIn(PlugIn::Build::kTest);
    ASSERT_TRUE(plugIn.Loaded()) << plugIn.Error();
    ASSERT_TRUE(plugIn.Hooks().installSimDevice);
    ASSERT_EQ(1, plugIn.Hooks().installSimDevice(1));
    RenderEveryPreset(plugIn, [&](int id, int frame, const hostkit::RgbaImage& image) {
        std::string error;
        hostkit::RgbaImage reference;
        ASSERT_TRUE(hostkit::ReadPng(ReferencePath(id, frame), reference, error)) << error;
        const Difference d = Compare(image, reference);
        EXPECT_LE(d.largest, 4) << "preset " << id << " frame " << frame;
        EXPECT_LE(d.beyondOne, static_cast<long long>(image.pixels.size()) / 100)
            << "preset " << id << " frame " << frame;
    });
    EXPECT_TRUE(plugIn.Hooks().isGpuActive());
}

// Textures destroyed as soon as their operation unbinds them, under kernels still queued to
// sample them: the device fails the kernel stream, the process gives up the GPU and the frame
// is rendered again on the CPU, exactly as the CPU path renders it.
TEST(PresetRender, AKernelSamplingADestroyedTextureFallsBackToTheCpuWithTheRightFrame) {
    rendertest::LogFolder log;
    PlugIn plugIn(PlugIn::Build::kTest);
    ASSERT_TRUE(plugIn.Loaded()) << plugIn.Error();
    ASSERT_EQ(1, plugIn.Hooks().installSimDevice(1));
    plugIn.Hooks().setTextureRetirement(0);
    constexpr std::int32_t kPreset = 1; // moves in from the side: sampled through textures
    CVideoFilterParameter record;
    ASSERT_TRUE(GetPreset(kPreset, record.layers));
    const int frame = record.layers.LastKeyFrame() / 2;
    auto instance = plugIn.Instance(record);
    ASSERT_TRUE(instance);
    auto source = TitleFrame();
    hostkit::RenderJob job(instance.Get(),
                           hostkit::RenderInfo::Create(kWidth, kHeight, kHvxProgressive));
    ASSERT_EQ(S_OK, job.Begin());
    auto out = hostkit::VideoFrame::Create(kWidth, kHeight);
    EXPECT_EQ(S_OK, job.Render(source.Get(), out.Get(), frame, rendertest::Tag(frame)));
    EXPECT_EQ(S_OK, job.End());

    EXPECT_EQ(1, plugIn.Hooks().isCpuMode());
    EXPECT_TRUE(log.Has("CUDA=>CPU"));
    hostkit::RgbaImage reference;
    std::string error;
    ASSERT_TRUE(hostkit::ReadPng(ReferencePath(kPreset, frame), reference, error)) << error;
    EXPECT_LE(Compare(Packed(out.Get()), reference).largest, 1);
}
