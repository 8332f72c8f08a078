// The CPU path against the software device: every operation of this group on random title-like
// images of odd sizes and on every FieldMode, within one step per byte; Trail also renders the
// same frame identically twice on the device.
#include "OpsTestSupport.h"

#include "effect/mask/SubEffect_Mask.h"
#include "effect/shine/SubEffect_ShiningText.h"
#include "effect/trail/SubEffect_Trail.h"
#include "effect/wave/SubEffect_Wave.h"

#include <functional>
#include <memory>

using opstest::Case;
using opstest::Image;
using opstest::MakerOf;
using opstest::PassOf;
using opstest::Runner;

namespace {

// Each case builds a fresh operation through MakerOf, which applies the effect's defaults and then
// the lambda's overrides before Cast. The order of this list matters: TrailRepeatsOnTheDevice
// takes index 3, the first "trail" case.
std::vector<Case> Cases() {
    return {
        {"mask", MakerOf<CSubEffect_Mask, CEffectMask>([](CEffectMask& e) {
             e.rotate.value = 30.f;
             e.edgeBlur.value = 5;
             e.positionX.value = 4;
         })},
        {"mask inverse", MakerOf<CSubEffect_Mask, CEffectMask>([](CEffectMask& e) {
             e.inverse.value = 1;
             e.sizeX.value = 70.f;
             e.edgeBlur.value = 60;
             e.rotate.value = -100.f;
         })},
        {"wave", MakerOf<CSubEffect_Wave, CEffectWave>([](CEffectWave& e) {
             e.amplitude.value = 6;
             e.waveLength.value = 17;
             e.phase.value = 40;
             e.gradient.value = 12.f;
         })},
        {"trail", MakerOf<CSubEffect_Trail, CEffectTrail>([](CEffectTrail& e) {
             e.lengthX.value = 20.f;
             e.lengthY.value = -12.f;
             e.density.value = 70.f;
             e.opacity.value = 90.f;
         })},
        {"trail content colour", MakerOf<CSubEffect_Trail, CEffectTrail>([](CEffectTrail& e) {
             e.specifyRgb.value = 0;
             e.lengthX.value = -15.f;
             e.density.value = 80.f;
         })},
        {"shine", MakerOf<CSubEffect_ShiningText, CEffectShiningText>(
                      [](CEffectShiningText& e) { e.radius.value = 4; })},
        {"shine weak",
         MakerOf<CSubEffect_ShiningText, CEffectShiningText>([](CEffectShiningText& e) {
             e.radius.value = 9;
             e.brightness.value = 15.f;
             e.threshold.value = 100;
             e.b.value = 255;
         })},
    };
}
} // namespace

TEST(CrossPath, CpuAndDeviceAgreeWithinOneStep) {
    gputest::LogFolder log;
    Runner cpu(false);
    Runner gpu(true);
    // The sizes are deliberately not multiples of any block width, and 5x3 leaves almost no
    // interior. Seven cases times three sizes times three FieldModes gives 63 comparisons.
    const struct { int width, height; } sizes[] = {{37, 23}, {64, 17}, {5, 3}};
    // The seed rises on every iteration, so each case, size and mode pair is run on its own
    // source, with seeds 1 to 63.
    unsigned seed = 1;
    for (const Case& c : Cases())
        for (const auto& size : sizes)
            for (int mode : {0, 1, 2}) {
                const Image src = opstest::RandomTitle(size.width, size.height, seed++);
                // Each path gets its own instance, made identically, so one render cannot affect
                // the other.
                auto onCpu = c.make();
                auto onGpu = c.make();
                Image a, b;
                // Both paths see the same pass record at frame 9, so any difference in the output
                // comes from the path.
                const FrameParam fp = PassOf(mode, 9);
                ASSERT_TRUE(cpu.Render(*onCpu, src, fp, &a)) << c.name;
                ASSERT_TRUE(gpu.Render(*onGpu, src, fp, &b)) << c.name;
                // One step per byte absorbs rounding differences between the paths. The message
                // names the case, size and mode that failed.
                EXPECT_LE(opstest::MaxByteDifference(a, b), 1)
                    << c.name << " " << size.width << "x" << size.height << " mode " << mode;
            }
}

TEST(CrossPath, TrailRepeatsOnTheDevice) {
    gputest::LogFolder log;
    Runner gpu(true);
    const Image src = opstest::RandomTitle(48, 32, 99);
    // Index 3 is the plain "trail" case in Cases().
    auto trail = Cases()[3].make();
    Image a, b;
    // The same instance renders the same frame twice, and the two outputs must match exactly, not
    // just within one step.
    ASSERT_TRUE(gpu.Render(*trail, src, PassOf(1, 4), &a));
    ASSERT_TRUE(gpu.Render(*trail, src, PassOf(1, 4), &b));
    EXPECT_TRUE(opstest::SameImage(a, b));
}
