// The effect chain in process: operation factory, buffer plan and the buffer choice of a step.
#include "RenderTestSupport.h"

#include "effect/SubEffectFactory.h"
#include "gpu/CudaContext.h"
#include "gpu/RenderResources.h"
#include "model/Effect.h"
#include "model/Layer.h"
#include "render/EffectList.h"
#include "render/LayerDriver.h"
#include "render/LayerList.h"

namespace rendertest {
namespace {

// An operation with a chosen number of work buffers that may claim one persistent buffer. It
// writes its effect identifier into the Y of its destination so that a test can follow it.
class CFakeOp : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = work_;
        return true;
    }
    bool DecidePBufID(int* count, int firstFree) override {
        *count = persistent_ ? 1 : 0;
        if (persistent_)
            id_ = firstFree;
        return true;
    }
    int GetPBufID() override { return id_; }
    bool Cast(const CEffect* effect) override {
        work_ = effect->effectId == 7 ? 3 : (effect->effectId == 2 ? 1 : 0);
        persistent_ = effect->effectId == 10;
        return effect->effectId != 6; // 6 stands for an effect of the wrong kind
    }
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock*, CRenderResources*,
                        const FrameParam&, bool) override {
        lastDst = dst;
        return true;
    }
    SImageBlock* lastDst = nullptr;

private:
    int work_ = 0;
    bool persistent_ = false;
    int id_ = -1;
};

class CFakeEffect final : public CEffect {
public:
    explicit CFakeEffect(std::int32_t id) { effectId = id; }
    void GetMembers(SParamMembers&) override {}
};

class EffectChain : public ::testing::Test {
protected:
    void SetUp() override {
        for (int id : {1, 2, 5, 6, 7, 10})
            RegisterSubEffect(id, &MakeSubEffectOf<CFakeOp>);
    }
    // Record layers, first on top.
    std::unique_ptr<CLayerList> Build(std::initializer_list<std::vector<int>> layers) {
        for (const auto& ids : layers) {
            auto layer = std::make_unique<SLayer>();
            for (int id : ids)
                layer->effects.push_back(std::make_unique<CFakeEffect>(id));
            record_.layers.push_back(std::move(layer));
        }
        auto list = std::make_unique<CLayerList>();
        EXPECT_TRUE(CreateLAndE(*list, record_, 0));
        return list;
    }

    LogFolder log_;
    SLayerList record_;
};

TEST_F(EffectChain, WorkBufferCounts) {
    struct Case {
        std::initializer_list<std::vector<int>> layers;
        int work;
    };
    const Case cases[] = {
        {{{1}}, 1},              // Move only: its destination
        {{{5}, {}}, 1},          // empty bottom layer, Opacity blended over org in place
        {{{}}, 0},               // a lone layer without operations shows org
        {{{}, {}}, 1},           // org over org needs a destination
        {{{1}, {1}}, 2},         // the lower result stays live while the upper renders
        {{{1, 7}, {1}, {1}}, 6}, // Mask after another operation above two layers: 1+1+3+1
        {{{2}}, 2},              // one extra work buffer
        {{{10}, {10}}, 2},
    };
    for (const Case& c : cases) {
        record_.layers.clear();
        auto list = Build(c.layers);
        int work = -1;
        ASSERT_TRUE(list->GetMaxWBufCnt(&work));
        EXPECT_EQ(c.work, work);
    }
}

TEST_F(EffectChain, PersistentIdentifiersFollowListOrder) {
    auto list = Build({{10, 1}, {1}, {10}});
    int count = -1;
    ASSERT_TRUE(list->DecidePBufIDs(&count));
    EXPECT_EQ(2, count);
    // Entry 0 is the record's last layer.
    EXPECT_EQ(0, list->At(0).At(0)->GetPBufID());
    EXPECT_EQ(-1, list->At(1).At(0)->GetPBufID());
    EXPECT_EQ(1, list->At(2).At(0)->GetPBufID());
    ASSERT_TRUE(list->DecidePBufIDs(&count));
    EXPECT_EQ(0, list->At(0).At(0)->GetPBufID());
}

TEST_F(EffectChain, CreateRefusesWhatItCannotRender) {
    const struct {
        std::int32_t id;
        const char* message;
    } cases[] = {
        {13, "13 Invalid EffectID @EfLst:CreateE"},
        {0, "0 Invalid EffectID @EfLst:CreateE"},
        {-2147483647 - 1, "-2147483648 Invalid EffectID @EfLst:CreateE"},
        {11, "11 0 MakeOp @EfLst:CreateE NG"}, // known, but no operation registered
    };
    RegisterSubEffect(11, nullptr);
    for (const auto& c : cases) {
        SLayer layer;
        layer.effects.push_back(std::make_unique<CFakeEffect>(c.id));
        CEffectList list;
        EXPECT_FALSE(list.CreateE(layer));
        EXPECT_TRUE(log_.Has(c.message)) << c.message;
    }
    SLayer layer;
    layer.effects.push_back(std::make_unique<CFakeEffect>(1));
    layer.effects.push_back(nullptr);
    CEffectList list;
    EXPECT_FALSE(list.CreateE(layer));
    EXPECT_TRUE(log_.Has("1 !pParam @EfLst:CreateE"));

    // Disabled effects are skipped; a failed Cast fails with the operation kept in the list.
    SLayer mixed;
    mixed.effects.push_back(std::make_unique<CFakeEffect>(13));
    mixed.effects.back()->enabled = false;
    mixed.effects.push_back(std::make_unique<CFakeEffect>(6));
    CEffectList castList;
    EXPECT_FALSE(castList.CreateE(mixed));
    EXPECT_EQ(1u, castList.Count());

    record_.layers.clear();
    record_.layers.push_back(std::make_unique<SLayer>());
    record_.layers.back()->effects.push_back(std::make_unique<CFakeEffect>(13));
    CLayerList layers;
    EXPECT_FALSE(CreateLAndE(layers, record_, 0));
    EXPECT_TRUE(log_.Has("0 CreateE @LL:CreateLAndE NG"));
}

TEST_F(EffectChain, LayersAreTakenLastFirstAndDisabledOnesSkipped) {
    auto list = Build({{1}, {5, 5}, {}, {7}});
    record_.layers[2]->enabled = false;
    CLayerList rebuilt;
    ASSERT_TRUE(CreateLAndE(rebuilt, record_, 1));
    ASSERT_EQ(3u, rebuilt.Count());
    EXPECT_EQ(1u, rebuilt.At(0).Count());
    EXPECT_EQ(2u, rebuilt.At(1).Count());
    EXPECT_EQ(1u, rebuilt.At(2).Count());
    EXPECT_EQ(1u, rebuilt.safeColor);
}

// Buffer choice of the steps, on CPU blocks.
class ChainSteps : public EffectChain {
protected:
    bool Prepare(CLayerList& list) { return AllocMemNoCuda(resources_, 8, 4, list); }
    bool Run(CLayerList& list, SImageBlock** final, bool cpu = true) {
        FrameParam fp;
        fp.layerList = &list;
        fp.layerCount = static_cast<int>(list.Count());
        int ops0 = 0;
        list.GetSubECnt1stL(&ops0);
        fp.firstLayerOpCount = ops0;
        SImageBlock* below = nullptr;
        for (int L = 0; L < fp.layerCount; ++L) {
            SImageBlock* result = nullptr;
            if (!list.At(L).Memorize(final, &result, below, resources_, L, fp, cpu))
                return false;
            below = result;
        }
        return true;
    }
    CRenderResources resources_;
};

TEST_F(ChainSteps, BlendGoesInPlaceIntoTheOperationOutput) {
    ASSERT_TRUE(IsCpuMode() || !IsGpuActive());
    auto list = Build({{5}, {}});
    ASSERT_TRUE(Prepare(*list));
    ASSERT_EQ(1u, resources_.blocks.work.size());
    SImageBlock* final = nullptr;
    ASSERT_TRUE(Run(*list, &final));
    EXPECT_EQ(&resources_.blocks.work[0], final);
}

TEST_F(ChainSteps, LoneLayerWithoutOperationsHandsOutOrg) {
    auto list = Build({{}});
    ASSERT_TRUE(Prepare(*list));
    SImageBlock* final = nullptr;
    ASSERT_TRUE(Run(*list, &final));
    EXPECT_EQ(&resources_.blocks.org, final);
}

TEST_F(ChainSteps, PersistentBufferReplacesTheDestination) {
    auto list = Build({{10}, {1}});
    ASSERT_TRUE(Prepare(*list));
    ASSERT_EQ(1u, resources_.blocks.p.size());
    SImageBlock* final = nullptr;
    ASSERT_TRUE(Run(*list, &final));
    auto* top = static_cast<CFakeOp*>(list->At(1).At(0));
    EXPECT_EQ(&resources_.blocks.p[0], top->lastDst);
    // Blended out of the persistent buffer into a work buffer.
    EXPECT_NE(&resources_.blocks.p[0], final);
    EXPECT_NE(&resources_.blocks.org, final);
}

TEST_F(ChainSteps, AFailedBlendReportsEachStepOutwards) {
    // Two layers without operations: the upper one is blended, on a GPU path without streams.
    auto list = Build({{}, {}});
    ASSERT_TRUE(Prepare(*list));
    SImageBlock* final = nullptr;
    EXPECT_FALSE(Run(*list, &final, /*cpu=*/false));
    // Oldest first: from the innermost step outwards.
    const std::vector<std::string> expected = {"StreamK Not Valid", "GetStreamK ABlend NG",
                                               "CAlphaBlend_AlphaBlend_NoRestrict NG",
                                               "ABlnd NG @CSubEInt:RndOneF"};
    std::vector<std::string> chain;
    for (const std::string& message : log_.Messages())
        for (const std::string& text : expected)
            if (message.size() >= text.size() &&
                message.compare(message.size() - text.size(), text.size(), text) == 0)
                chain.push_back(text);
    EXPECT_EQ(chain, expected);
}

TEST_F(ChainSteps, TooFewWorkBuffersFailTheStep) {
    auto list = Build({{7}});
    ASSERT_TRUE(Prepare(*list));
    const SImageBlock spare = resources_.blocks.work.back();
    resources_.blocks.work.pop_back();
    SImageBlock* final = nullptr;
    EXPECT_FALSE(Run(*list, &final));
    resources_.blocks.work.push_back(spare);
    EXPECT_TRUE(log_.Has("3 4 NotEnoughWorkBuf @GetAvailableWBuf"));
    EXPECT_TRUE(log_.Has("GetDandWBuf NG @CSubEInt:RndOneF"));
    EXPECT_TRUE(log_.Has("0 0 Rend1Frm @EfLst:Memorize NG"));
}

TEST(RenderFlags, Divisor) {
    const struct {
        std::int32_t flags;
        double divisor;
    } cases[] = {{0, 1},      {0x1000, 2}, {0x2000, 4}, {0x3000, 8}, {0x4000, 16},
                 {0x5000, 1}, {0xF000, 1}, {-1, 1},     {0x12FFF, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.divisor, DivisorFromRenderFlags(c.flags)) << c.flags;
}

} // namespace
} // namespace rendertest
