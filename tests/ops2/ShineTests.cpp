// Shine on the CPU path: the cases that return the source, the halo around a white title, the
// text threshold, semi-transparent pixels, the shine colour, radii of any size, undefined
// inputs, casts and the failure messages.
#include "OpsTestSupport.h"

#include "effect/shine/SubEffect_ShiningText.h"
#include "model/EffectMask.h"

#include <chrono>
#include <limits>
#include <memory>

using opstest::Image;
using opstest::PassOf;
using opstest::Runner;

namespace {
struct ShineSettings {
    int threshold = 0;
    int radius = 20;
    int r = 128, g = 128, b = 128;
    float brightness = 60.f;
};

std::unique_ptr<CSubEffect_ShiningText> ShineOf(const ShineSettings& s) {
    CEffectShiningText effect;
    effect.SetUnsetToDefaults();
    effect.threshold.value = s.threshold;
    effect.radius.value = s.radius;
    effect.r.value = s.r;
    effect.g.value = s.g;
    effect.b.value = s.b;
    effect.brightness.value = s.brightness;
    auto op = std::make_unique<CSubEffect_ShiningText>();
    EXPECT_TRUE(op->Cast(&effect));
    return op;
}

// A white opaque bar ("letter") on a transparent background.
Image WhiteTitle(int w, int h) {
    Image image(w, h);
    for (int y = h / 2 - 2; y < h / 2 + 2; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            image.At(x, y) = SYuva{235, 128, 128, 255};
    return image;
}
} // namespace

TEST(Shine, CasesThatReturnTheSource) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = opstest::RandomTitle(39, 27, 4);
    Image out;
    ShineSettings off;
    off.brightness = 0.f;
    auto noBrightness = ShineOf(off);
    ASSERT_TRUE(cpu.Render(*noBrightness, src, PassOf(2), &out));
    EXPECT_TRUE(opstest::SameImage(out, src));
    // Nothing is text in a transparent picture, so nothing glows.
    auto shine = ShineOf(ShineSettings{});
    ASSERT_TRUE(cpu.Render(*shine, Image(39, 27), PassOf(2), &out));
    EXPECT_TRUE(opstest::SameImage(out, Image(39, 27)));
    // NaN brightness counts as none.
    ShineSettings undefined;
    undefined.brightness = std::numeric_limits<float>::quiet_NaN();
    auto nanShine = ShineOf(undefined);
    ASSERT_TRUE(cpu.Render(*nanShine, src, PassOf(2), &out));
    EXPECT_TRUE(opstest::SameImage(out, src));
}

TEST(Shine, WhiteTitleGetsAHaloOfTheShineColour) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = WhiteTitle(60, 30);
    ShineSettings s;
    s.r = 255;
    s.g = 0;
    s.b = 0;
    s.radius = 6;
    auto shine = ShineOf(s);
    Image out;
    ASSERT_TRUE(cpu.Render(*shine, src, PassOf(2), &out));
    int cb, cr, y;
    ShineColorOf(255, 0, 0, &y, &cb, &cr);
    int halo = 0;
    for (int yy = 0; yy < 30; ++yy)
        for (int x = 0; x < 60; ++x) {
            const SYuva o = out.At(x, yy);
            if (src.At(x, yy).a == 255) {
                EXPECT_EQ(o.a, 255); // letters keep their alpha
                continue;
            }
            if (o.a == 0)
                continue;
            ++halo;
            // White in luma (premultiplied), the shine colour's chroma.
            EXPECT_EQ(o.y, static_cast<int>(o.a * 239.f / 255.f + 16.5f)) << x << "," << yy;
            if (o.a > 40) {
                EXPECT_LT(o.u, 128) << x << "," << yy;
                EXPECT_GT(o.v, 128) << x << "," << yy;
            }
        }
    EXPECT_GT(halo, 100);
    // Directly above and below the bar the halo is strongest next to it.
    EXPECT_GT(out.At(30, 12).a, out.At(30, 9).a);

    // Radius 0: no halo, only the brightening and tint of the text pixels.
    s.radius = 0;
    auto tight = ShineOf(s);
    ASSERT_TRUE(cpu.Render(*tight, src, PassOf(2), &out));
    for (int yy = 0; yy < 30; ++yy)
        for (int x = 0; x < 60; ++x)
            if (src.At(x, yy).a == 0) {
                EXPECT_TRUE(opstest::Same(out.At(x, yy), TransparentYuva()));
            }
    EXPECT_EQ(out.At(30, 15).a, 255);
    EXPECT_EQ(out.At(30, 15).y, 255);
    EXPECT_GT(out.At(30, 15).v, 128);
}

TEST(Shine, ThresholdAndSemiTransparentPixels) {
    gputest::LogFolder log;
    Runner cpu(false);
    // Three opaque pixels of straight luma 254, 255 and 255, and a half-transparent white one.
    Image src(12, 3);
    src.At(2, 1) = SYuva{254, 128, 128, 255};
    src.At(5, 1) = SYuva{255, 128, 128, 255};
    src.At(9, 1) = SYuva{255, 128, 128, 255};
    src.At(11, 1) = opstest::Premultiplied(255, 128, 128, 127);
    ShineSettings s;
    s.threshold = 255;
    s.radius = 0;
    s.b = 255; // a tint that shows in U
    s.brightness = 100.f;
    auto shine = ShineOf(s);
    Image out;
    ASSERT_TRUE(cpu.Render(*shine, src, PassOf(2), &out));
    // Only luma 255 counts as text: only those two pixels take the tint.
    EXPECT_TRUE(opstest::Same(out.At(2, 1), src.At(2, 1)));
    EXPECT_FALSE(opstest::Same(out.At(5, 1), src.At(5, 1)));
    EXPECT_FALSE(opstest::Same(out.At(9, 1), src.At(9, 1)));
    // A semi-transparent pixel is never text: it stays as it is without glow around it.
    EXPECT_TRUE(opstest::Same(out.At(11, 1), src.At(11, 1)));

    // With a glow it becomes a halo pixel: its alpha grows.
    s.threshold = 0;
    s.radius = 3;
    auto glow = ShineOf(s);
    ASSERT_TRUE(cpu.Render(*glow, src, PassOf(2), &out));
    EXPECT_GT(out.At(11, 1).a, src.At(11, 1).a);
}

TEST(Shine, ColourConversion) {
    int y, cb, cr;
    ShineColorOf(128, 128, 128, &y, &cb, &cr);
    EXPECT_EQ(y, (220 * 128 + 4080) / 255);
    EXPECT_EQ(cb, 128);
    EXPECT_EQ(cr, 128);
    ShineColorOf(0, 0, 255, &y, &cb, &cr);
    EXPECT_EQ(cb, (2 * 112 * 255 + 65280) / 510);
    EXPECT_EQ(cr, (-2 * 10 * 255 + 65280) / 510);
    // Out-of-range package values are clamped, never overflowed.
    ShineColorOf(std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0, &y, &cb, &cr);
    EXPECT_GE(cb, 0);
    EXPECT_LE(cb, 255);
    EXPECT_EQ(cr, 255);
}

TEST(Shine, RadiusOfAnySizeFinishes) {
    gputest::LogFolder log;
    Runner cpu(false);
    const Image src = WhiteTitle(50, 20);
    const auto start = std::chrono::steady_clock::now();
    for (int radius : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 5000}) {
        ShineSettings s;
        s.radius = radius;
        auto shine = ShineOf(s);
        Image out;
        ASSERT_TRUE(cpu.Render(*shine, src, PassOf(0), &out)) << radius;
        ASSERT_TRUE(cpu.Render(*shine, src, PassOf(2), &out)) << radius;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Shine, CastWorkImagesAndStream) {
    gputest::LogFolder log;
    CEffectMask mask;
    CSubEffect_ShiningText op;
    EXPECT_FALSE(op.Cast(&mask));
    int count = 0;
    EXPECT_TRUE(op.GetWorkBufCount(&count));
    EXPECT_EQ(count, 3);
    auto shine = ShineOf(ShineSettings{});
    Runner cpu(false);
    Image out;
    EXPECT_FALSE(cpu.Render(*shine, Image(8, 4), PassOf(2), &out, 2));
    SImageBlock block{1, nullptr, 64, 4, 4};
    SImageBlock* work[3] = {&block, &block, &block};
    EXPECT_FALSE(shine->RenderOneFrame(&block, work, &block, nullptr, PassOf(2), false));
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"Cast @ShiningText NG",
                                        "2 Invalid WorkBuf Size @ShiningText:ROneFrm NG",
                                        "StreamK Not Valid", "GetStrmK @ShiningText:ROneFrm NG"}));
}

TEST(Shine, TextureFailuresNameTheirStep) {
    gputest::LogFolder log;
    Runner gpu(true);
    auto* sim = static_cast<gpu::SimDevice*>(&gpu::Device());
    const Image src = WhiteTitle(16, 8);
    // Binds in order: judge text (1), set bright (2), the float blur (3, 4), judge transparent
    // (5), apply (6 to 9).
    struct Case {
        gpu::DeviceOp op;
        int nth;
        const char* step;
        const char* func;
    } const cases[] = {
        {gpu::DeviceOp::kCreateTexture2D, 1,
         "Bind @CSubEffect_ShiningText_JudgeTextOrNoTextPixels NG",
         "16 8 2 Func1 @ShiningText:ROneFrm NG"},
        {gpu::DeviceOp::kCreateTexture2D, 2,
         "Bind @CSubEffect_ShiningText_SetBrightPixelsOnTextPixels_"
         "andSetDrakPixelsOnNoTextPixels NG",
         "Func2 @ShiningText:ROneFrm NG"},
        {gpu::DeviceOp::kCreateTexture2D, 3,
         "Bind Ysrc @CSubEffect_BlurAverage_RenderByCUDA_float1 NG",
         "Func3 @ShiningText:ROneFrm NG"},
        {gpu::DeviceOp::kCreateTexture2D, 5,
         "Bind @CSubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels NG",
         "Func5 @ShiningText:ROneFrm NG"},
        {gpu::DeviceOp::kCreateTexture2D, 6,
         "BindSrc @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
         "Func6 @ShiningText:ROneFrm NG"},
        {gpu::DeviceOp::kCreateTexture2D, 7,
         "BindShiningB @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
         "Func6 @ShiningText:ROneFrm NG"},
        {gpu::DeviceOp::kCreateTexture2D, 8,
         "BindApplySrcTexorNoTex @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
         "Func6 @ShiningText:ROneFrm NG"},
        {gpu::DeviceOp::kCreateTexture2D, 9,
         "BindApplySrcTransorNoTrans "
         "@CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
         "Func6 @ShiningText:ROneFrm NG"},
    };
    Image out;
    for (const Case& c : cases) {
        auto shine = ShineOf(ShineSettings{});
        sim->InjectFault(c.op, sim->CallCount(c.op) + c.nth, gpu::kDeviceErrorInvalidValue);
        EXPECT_FALSE(gpu.Render(*shine, src, PassOf(2), &out)) << c.step;
        sim->ClearFaults();
        const auto messages = log.Messages();
        ASSERT_GE(messages.size(), 2u);
        const auto step = opstest::FindEnding(messages, messages.begin(), c.step);
        ASSERT_NE(step, messages.end()) << c.step << "\nlast: " << messages.back();
        const auto func = opstest::FindEnding(messages, step, c.func);
        EXPECT_NE(func, messages.end()) << c.func;
    }
}
