// Whole frames through the real plug-in module on this machine's CPU path (no GPU driver here).
#include "RenderTestSupport.h"

#include "abi/HvxIdentifiers.h"

#include <cstring>

namespace rendertest {
namespace {

// Fixture on the real module. SetUp stops each test with the loader's error when the module failed
// to load.
class RealModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plugIn_.Loaded()) << plugIn_.Error(); }

    // Declared before the plug-in, so the folder is built before the module loads and destroyed
    // after it, since members are built in declaration order and destroyed in reverse.
    LogFolder log_;
    PlugIn plugIn_{PlugIn::Build::kReal};
};

// Alpha of a pixel pair of PatternFrame-like frames: 0, 255 or 128 by pair.
int PairAlpha8(int pair, int y, int seed) {
    // Cycles 0, 255, 128 along pairs and rows. For example, pair 1 of row 0 with seed 0 gives k =
    // 1, so 255.
    const int k = (pair + y + seed) % 3;
    return k == 0 ? 0 : (k == 1 ? 255 : 128);
}

// A frame whose pixel pairs are transparent, opaque or half transparent.
ComPtr<hostkit::VideoFrame> PairFrame(int width, int height, int seed = 0) {
    auto frame = PatternFrame(width, height, seed);
    // Both pixels of a pair get the same alpha, scaled by (a8 * 32897) >> 11: 255 gives 4096, 128
    // gives 2056, and 0 stays 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->AlphaRow(y)[x] =
                static_cast<std::uint16_t>((PairAlpha8(x / 2, y, seed) * 32897) >> 11);
    return frame;
}

// Opaque pairs come back unchanged, transparent pairs as transparent black, and every alpha
// value survives.
void ExpectSourceShown(hostkit::VideoFrame* source, hostkit::VideoFrame* out, int rows, int seed) {
    for (int y = 0; y < rows; ++y) {
        // Pairs are counted over the destination's width. The rows argument lets a caller leave
        // out rows the render does not write.
        for (int pair = 0; pair < out->GetWidth() / 2; ++pair) {
            const std::uint8_t* s = source->YuyvRow(y) + 4 * pair;
            const std::uint8_t* d = out->YuyvRow(y) + 4 * pair;
            const int a8 = PairAlpha8(pair, y, seed);
            // Half-transparent pairs have no single expected colour here, so only their alpha is
            // checked below.
            if (a8 == 255) {
                ASSERT_EQ(0, std::memcmp(s, d, 4)) << "row " << y << " pair " << pair;
            } else if (a8 == 0) {
                // Limited-range YUYV black: Y 16 for both pixels with neutral chroma 128.
                const std::uint8_t black[4] = {16, 128, 16, 128};
                ASSERT_EQ(0, std::memcmp(black, d, 4)) << "row " << y << " pair " << pair;
            }
            ASSERT_EQ(source->AlphaRow(y)[2 * pair], out->AlphaRow(y)[2 * pair]);
            ASSERT_EQ(source->AlphaRow(y)[2 * pair + 1], out->AlphaRow(y)[2 * pair + 1]);
        }
    }
}

// Two layers without effects, both switched off.
CVideoFilterParameter NoEnabledLayer() {
    CVideoFilterParameter record = MakeRecord({{}, {}});
    for (auto& layer : record.layers.layers)
        layer->enabled = false;
    return record;
}

TEST_F(RealModule, NoEnabledLayerGivesTransparentBlack) {
    auto instance = plugIn_.Instance(NoEnabledLayer());
    ASSERT_TRUE(instance);
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(32, 6));
    ASSERT_EQ(S_OK, job.Begin());
    auto source = PatternFrame(32, 6);
    // The destination starts as another pattern, so each transparent black pixel must have been
    // written by the render.
    auto out = PatternFrame(32, 6, 9);
    ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), 0, Tag(0)));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(0, out->AlphaRow(y)[x]);
            // Each pixel owns two YUYV bytes, its Y at p[0] and one chroma byte at p[1], which
            // must be 16 and 128.
            const std::uint8_t* p = out->YuyvRow(y) + 2 * x;
            ASSERT_EQ(16, p[0]);
            ASSERT_EQ(128, p[1]);
        }
    EXPECT_EQ(S_OK, job.End());
}

TEST_F(RealModule, LayerWithoutEffectsShowsTheSource) {
    for (int layers : {1, 2, 3}) {
        CVideoFilterParameter record;
        for (int i = 0; i < layers; ++i)
            record.layers.layers.push_back(std::make_unique<SLayer>());
        auto instance = plugIn_.Instance(record);
        hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(40, 8));
        ASSERT_EQ(S_OK, job.Begin());
        // The seed follows the layer count, so each pass draws a different alpha arrangement.
        auto source = PairFrame(40, 8, layers);
        auto out = PatternFrame(40, 8, 99);
        ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), 3, Tag(3)));
        if (layers == 1) {
            ExpectSourceShown(source.Get(), out.Get(), 8, layers);
        } else {
            // The source over itself: opaque pairs stay, transparent pairs stay black.
            for (int y = 0; y < 8; ++y)
                for (int pair = 0; pair < 20; ++pair) {
                    const int a8 = PairAlpha8(pair, y, layers);
                    if (a8 == 255) {
                        ASSERT_EQ(0, std::memcmp(source->YuyvRow(y) + 4 * pair,
                                                 out->YuyvRow(y) + 4 * pair, 4));
                    }
                    // Transparent pairs are checked by alpha only.
                    if (a8 == 0) {
                        ASSERT_EQ(0, out->AlphaRow(y)[2 * pair]);
                    }
                }
        }
        EXPECT_EQ(S_OK, job.End());
    }
}

TEST_F(RealModule, InterlacedOddHeightRendersBothFieldsAndLeavesTheLastRow) {
    CVideoFilterParameter record = MakeRecord({{}});
    auto instance = plugIn_.Instance(record);
    for (int videoType : {kHvxInterlacedEvenFirst, kHvxInterlacedOddFirst}) {
        // One instance serves a job per field order. The test expects rows 0 to 1079 rendered and
        // row 1080 left as filled.
        hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(16, 1081, videoType));
        ASSERT_EQ(S_OK, job.Begin());
        auto source = PairFrame(16, 1081, 1);
        auto out = hostkit::VideoFrame::Create(16, 1081);
        // The last row must keep these fill values: YUYV bytes 200 and 50 and alpha 1234.
        out->Fill(200, 50, 60, 1234);
        ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), 0, Tag(0)));
        ExpectSourceShown(source.Get(), out.Get(), 1080, 1);
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(1234, out->AlphaRow(1080)[x]);
        EXPECT_EQ(200, out->YuyvRow(1080)[0]);
        EXPECT_EQ(50, out->YuyvRow(1080)[1]);
        EXPECT_EQ(S_OK, job.End());
    }
}

TEST_F(RealModule, SourceWithoutAlphaIsOpaque) {
    auto instance = plugIn_.Instance(MakeRecord({{}}));
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(8, 4));
    ASSERT_EQ(S_OK, job.Begin());
    auto source = PatternFrame(8, 4, 0, false);
    auto out = hostkit::VideoFrame::Create(8, 4);
    ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), 0, Tag(0)));
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(0, std::memcmp(source->YuyvRow(y), out->YuyvRow(y), 16));
        // A missing alpha plane comes out as 4096 everywhere, the same value an 8-bit alpha of 255
        // scales to in PairFrame.
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(4096, out->AlphaRow(y)[x]);
    }
    EXPECT_EQ(S_OK, job.End());
}

// The job's buffers follow the frames when source and destination agree; frames that disagree
// fail without touching anything.
TEST_F(RealModule, FramesOfAnotherSizeAreRenderedOrRefusedSafely) {
    auto instance = plugIn_.Instance(MakeRecord({{}}));
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(32, 8));
    ASSERT_EQ(S_OK, job.Begin());

    auto bigSource = PairFrame(64, 20, 2);
    auto bigOut = hostkit::VideoFrame::Create(64, 20);
    // The job was begun for 32x8, yet a matching 64x20 pair renders, and a 32x8 pair after it
    // still renders.
    ASSERT_EQ(S_OK, job.Render(bigSource.Get(), bigOut.Get(), 0, Tag(0)));
    ExpectSourceShown(bigSource.Get(), bigOut.Get(), 20, 2);

    auto smallSource = PairFrame(32, 8, 2);
    auto smallOut = hostkit::VideoFrame::Create(32, 8);
    ASSERT_EQ(S_OK, job.Render(smallSource.Get(), smallOut.Get(), 1, Tag(1)));
    ExpectSourceShown(smallSource.Get(), smallOut.Get(), 8, 2);

    auto untouched = PatternFrame(64, 20, 5);
    const auto before = PictureBytes(untouched.Get());
    // A 32x8 source with a 64x20 destination is refused. The picture bytes compared before and
    // after show nothing was written, and both the size check and the frame failure are logged.
    EXPECT_EQ(E_FAIL, job.Render(smallSource.Get(), untouched.Get(), 2, Tag(2)));
    EXPECT_EQ(before, PictureBytes(untouched.Get()));
    EXPECT_TRUE(log_.Has("32 8 64 20 FrameSize @LL:MainTh NG"));
    EXPECT_TRUE(log_.Has("2 2 7 Rnd1Frm @VF:Rnd NG"));
    EXPECT_EQ(S_OK, job.End());
}

TEST_F(RealModule, RenderCallsWithoutContextOrOutput) {
    auto instance = plugIn_.Instance(MakeRecord({{}}));
    ComPtr<IHvxPlugInVideoFilter> filter;
    ASSERT_EQ(S_OK, instance.As(hvx::IID_IHvxPlugInVideoFilter, filter));
    auto info = hostkit::RenderInfo::Create(8, 4);
    // With no place to store the context, RenderBegin returns E_POINTER and GetRenderWord stays 0.
    EXPECT_EQ(E_POINTER, filter->RenderBegin(info.Get(), 0, nullptr));
    EXPECT_EQ(0, filter->GetRenderWord());
    auto frame = hostkit::VideoFrame::Create(8, 4);
    // Render with a null context logs it but still returns S_OK.
    EXPECT_EQ(S_OK, filter->Render(frame.Get(), frame.Get(), 0, 0, 0, Tag(0), 0, nullptr));
    EXPECT_EQ(E_POINTER, filter->RenderEnd(nullptr));
    const auto messages = log_.Messages();
    EXPECT_TRUE(log_.Has("!pp @VF:RB"));
    EXPECT_TRUE(log_.Has("!RndCtx @VF:Rnd"));
    EXPECT_TRUE(log_.Has("!pCtx @VF:REnd"));

    // A job ended before any frame frees its unprepared context.
    HvxRenderContext context = nullptr;
    // A context that never saw a Render can be ended directly.
    ASSERT_EQ(S_OK, filter->RenderBegin(info.Get(), 5, &context));
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(S_OK, filter->RenderEnd(context));
}

TEST_F(RealModule, SynchronisationFailuresFailTheFrame) {
    auto instance = plugIn_.Instance(MakeRecord({{}}));
    auto source = PairFrame(8, 4);
    auto out = hostkit::VideoFrame::Create(8, 4);

    // The host refuses the render synchronisation object, so the frame fails with E_FAIL and the
    // refusal is logged.
    plugIn_.Loader().Host().RefuseObject(hvx::IID_IHvxRenderSync, E_OUTOFMEMORY);
    {
        // This job lives in its own scope so it ends before the host's behaviour is changed again.
        hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(8, 4));
        ASSERT_EQ(S_OK, job.Begin());
        EXPECT_EQ(E_FAIL, job.Render(source.Get(), out.Get(), 1, Tag(1)));
        EXPECT_TRUE(log_.Has("7 GetSObj @LL NG"));
        EXPECT_EQ(S_OK, job.End());
    }
    plugIn_.Loader().Host().AcceptObject(hvx::IID_IHvxRenderSync);
    // Every synchronisation object made from here on fails its Synchronise call.
    plugIn_.Loader().Host().SetRenderSyncCreatedHandler(
        [](hostkit::RenderSync& sync) { sync.SetSynchroniseResult(E_FAIL); });
    hostkit::RenderJob job(instance.Get(), hostkit::RenderInfo::Create(8, 4));
    ASSERT_EQ(S_OK, job.Begin());
    EXPECT_EQ(E_FAIL, job.Render(source.Get(), out.Get(), 2, Tag(2)));
    EXPECT_TRUE(log_.Has("Sync @LL:MainThRet NG"));
    EXPECT_TRUE(log_.Has("2 2 7 Rnd1Frm @VF:Rnd NG"));
    // The frame itself was rendered before the synchronisation failed.
    ExpectSourceShown(source.Get(), out.Get(), 4, 0);
    EXPECT_EQ(S_OK, job.End());
}

TEST_F(RealModule, UnknownVideoTypeRendersAsInterlaced) {
    auto instance = plugIn_.Instance(MakeRecord({{}}));
    auto info = hostkit::RenderInfo::Create(16, 5);
    // Video type 9 is logged and the frame is rendered as interlaced, so the unpaired fifth row of
    // this 5-row frame keeps its fill.
    info->SetVideoType(9);
    hostkit::RenderJob job(instance.Get(), info);
    ASSERT_EQ(S_OK, job.Begin());
    auto source = PairFrame(16, 5, 3);
    auto out = hostkit::VideoFrame::Create(16, 5);
    out->Fill(200, 50, 60, 1234);
    ASSERT_EQ(S_OK, job.Render(source.Get(), out.Get(), 0, Tag(0)));
    EXPECT_TRUE(log_.Has("9 Inavlid videoType @SetFieldProjectSetting"));
    ExpectSourceShown(source.Get(), out.Get(), 4, 3);
    // Alpha 1234 in row 4 shows the last row was left alone.
    EXPECT_EQ(1234, out->AlphaRow(4)[0]);
    EXPECT_EQ(S_OK, job.End());
}

} // namespace
} // namespace rendertest
