// Whole sequences through the plug-in module, as the editor renders them: preset 1 ("Frame in
// from left": Move, Blur (Average) and After Image, all active from frame 6 to 9 on a 320-pixel
// frame) and a record with Blur, Opacity, 3D Rotate, Resize and Motion Blur, compared with the
// reference frames kept in tests/ops1/reference. The CPU path (the real module) must match exactly,
// the software GPU (the test module) within two steps per byte (one per operation, added up along a
// chain). Run with VMFX_WRITE_REFERENCES=1 to write the references anew.
#include "tests/render/RenderTestSupport.h"

#include "model/Effects.h"
#include "model/Presets.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {
using rendertest::PlugIn;

struct SSequence {
    const char* name;
    int width, height;
    int last, step; // frames 0 .. last rendered in order, every step-th compared
    int firstCompared;
};
const SSequence kPreset1{"preset1", 320, 18, 10, 1, 5};
const SSequence kOperations{"operations", 64, 36, 8, 4, 0};

std::string ReferencePath(const std::string& name, int frame) {
    return std::string(VMFX_OPS1_REFERENCE_DIR) + "/" + name + "_" + std::to_string(frame) + ".bin";
}

CVideoFilterParameter PresetRecord(int id) {
    CVideoFilterParameter record;
    EXPECT_TRUE(GetPreset(id, record.layers));
    return record;
}

// Two layers: a blurred, faded copy of the source below a turned, shrunk, motion-blurred one.
CVideoFilterParameter OperationsRecord() {
    CVideoFilterParameter record;
    auto top = std::make_unique<SLayer>();
    auto rotate = std::make_unique<CEffectRotate>();
    rotate->SetUnsetToDefaults();
    rotate->rotateY.keyed = true;
    rotate->rotateY.SetKeyAt(0, 0.f, false);
    rotate->rotateY.SetKeyAt(8, 60.f, false);
    rotate->rotateZ.value = 15.f;
    auto resize = std::make_unique<CEffectResize>();
    resize->SetUnsetToDefaults();
    resize->x.value = 80.f;
    resize->y.value = 120.f;
    auto motion = std::make_unique<CEffectMotionBlurPreMultiply>();
    motion->SetUnsetToDefaults();
    top->effects.push_back(std::move(rotate));
    top->effects.push_back(std::move(resize));
    top->effects.push_back(std::move(motion));
    auto bottom = std::make_unique<SLayer>();
    auto blur = std::make_unique<CEffectBlurAverage>();
    blur->effectId = kEffectBlur;
    blur->SetUnsetToDefaults();
    blur->x.value = 3;
    blur->y.value = 2;
    auto opacity = std::make_unique<CEffectOpacity>();
    opacity->SetUnsetToDefaults();
    opacity->opacity.value = 60.f;
    bottom->effects.push_back(std::move(blur));
    bottom->effects.push_back(std::move(opacity));
    record.layers.layers.push_back(std::move(top));
    record.layers.layers.push_back(std::move(bottom));
    return record;
}

// Renders frames 0 .. last in order and checks every `step`th against its reference.
void RenderSequence(PlugIn& plugIn, const CVideoFilterParameter& record, const SSequence& seq,
                    int tolerance) {
    const std::string name = seq.name;
    const int kWidth = seq.width, kHeight = seq.height, last = seq.last, step = seq.step;
    const bool write = std::getenv("VMFX_WRITE_REFERENCES") != nullptr && tolerance == 0;
    auto instance = plugIn.Instance(record);
    ASSERT_TRUE(instance);
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(kWidth, kHeight));
    ASSERT_EQ(S_OK, job.Begin());
    auto source = rendertest::PatternFrame(kWidth, kHeight, 5);
    for (int frame = 0; frame <= last; ++frame) {
        auto out = hostkit::VideoFrame::Create(kWidth, kHeight);
        ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), frame, rendertest::Tag(frame)));
        if (frame % step != 0 || frame < seq.firstCompared)
            continue;
        const std::vector<std::uint8_t> bytes = rendertest::PictureBytes(out.Get());
        const std::string path = ReferencePath(name, frame);
        if (write) {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(expected.size(), bytes.size()) << path;
        // Rows hold the YUYV picture, then the A13 alpha (little-endian 16 bits).
        const std::size_t yuyvBytes = static_cast<std::size_t>(kWidth) * 2, alphaBytes = yuyvBytes;
        int worstYuyv = 0, worstAlpha = 0;
        for (int y = 0; y < kHeight; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * (yuyvBytes + alphaBytes);
            for (std::size_t i = 0; i < yuyvBytes; ++i)
                worstYuyv = std::max(worstYuyv, std::abs(bytes[row + i] - expected[row + i]));
            for (std::size_t i = 0; i < alphaBytes; i += 2) {
                const std::size_t at = row + yuyvBytes + i;
                const int got = bytes[at] | bytes[at + 1] << 8;
                const int want = expected[at] | expected[at + 1] << 8;
                worstAlpha = std::max(worstAlpha, std::abs(got - want));
            }
        }
        EXPECT_LE(worstYuyv, tolerance) << name << " frame " << frame;
        // One step of A8 is 16 or 17 steps of A13.
        EXPECT_LE(worstAlpha, tolerance * 17) << name << " frame " << frame;
    }
    EXPECT_EQ(S_OK, job.End());
}
} // namespace

TEST(Ops1EndToEnd, PresetFrameInFromLeftOnTheCpu) {
    rendertest::LogFolder log;
    PlugIn plugIn(PlugIn::Build::kReal);
    ASSERT_TRUE(plugIn.Loaded()) << plugIn.Error();
    RenderSequence(plugIn, PresetRecord(1), kPreset1, 0);
}

TEST(Ops1EndToEnd, OperationsRecordOnTheCpu) {
    rendertest::LogFolder log;
    PlugIn plugIn(PlugIn::Build::kReal);
    ASSERT_TRUE(plugIn.Loaded()) << plugIn.Error();
    RenderSequence(plugIn, OperationsRecord(), kOperations, 0);
}

TEST(Ops1EndToEnd, SameSequencesOnTheSoftwareGpu) {
    rendertest::LogFolder log;
    PlugIn plugIn(PlugIn::Build::kTest);
    ASSERT_TRUE(plugIn.Loaded()) << plugIn.Error();
    ASSERT_TRUE(plugIn.Hooks().installSimDevice);
    ASSERT_EQ(1, plugIn.Hooks().installSimDevice(1));
    // Each operation stays within one step of its CPU twin; a chain adds them up: Move's
    // resampling feeds After Image, whose previous result feeds it again, and Rotate then Resize
    // resample twice through the texture unit's 8-bit weights.
    RenderSequence(plugIn, PresetRecord(1), kPreset1, 2);
    RenderSequence(plugIn, OperationsRecord(), kOperations, 2);
    EXPECT_EQ(0, plugIn.Hooks().isCpuMode());
}
