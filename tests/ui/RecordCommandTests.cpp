// The structural commands on the working record and the preset bar's model.
#include "ui/PresetBar.h"
#include "ui/RecordCommands.h"

#include "UiEditTestSupport.h"
#include "model/Presets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using uitest::FillRecord;

// Collects the effect ids of a layer in order, so one expectation checks both membership and
// order.
std::vector<int> EffectIds(const SLayer& layer) {
    std::vector<int> ids;
    for (const auto& e : layer.effects)
        ids.push_back(e->effectId);
    return ids;
}

// Serializes the layers through a full record's Pack, so comparing two results compares the whole
// layer state byte by byte; the EXPECT inside flags a failed pack but still returns the buffer.
std::vector<std::uint8_t> Packed(const SLayerList& layers) {
    CVideoFilterParameter record;
    layers.CopyLayersTo(record.layers);
    std::vector<std::uint8_t> bytes(record.GetPackedSize());
    EXPECT_TRUE(record.Pack(bytes.data(), bytes.size()));
    return bytes;
}

// True only if every layer and every effect carries its panel mark; an empty list gives true.
bool AllMarked(const SLayerList& layers) {
    for (const auto& l : layers.layers) {
        if (!l->panelMark)
            return false;
        for (const auto& e : l->effects)
            if (!e->panelMark)
                return false;
    }
    return true;
}

// The new layer goes after the existing one, and every mark set before is cleared so that only the
// new layer is marked.
TEST(RecordCommands, NewLayerIsEmptyExpandedAndTheOnlyMarkedItem) {
    SLayerList layers;
    FillRecord(layers, {{1}});
    AppendNewLayer(layers);
    ASSERT_EQ(layers.Size(), 2u);
    const SLayer& added = layers[1];
    EXPECT_TRUE(added.enabled && added.panelMark && !added.reservedFlag);
    EXPECT_EQ(added.expanded, 1);
    EXPECT_TRUE(added.effects.empty());
    EXPECT_FALSE(layers[0].panelMark || layers[0].effects[0]->panelMark);
}

// Pins the menu order as twelve English names rather than as ids.
TEST(RecordCommands, EffectMenuOrder) {
    std::vector<std::string> names;
    for (int id : kEffectMenuOrder)
        names.push_back(EffectNameEnglish(id));
    EXPECT_EQ(names, (std::vector<std::string>{"Move", "Opacity", "Resize", "3D Rotate", "Blur",
                                               "Blur (Average)", "Motion Blur", "After Image",
                                               "Shine", "Wave", "Mask", "Trail"}));
}

TEST(RecordCommands, InsertFollowsTheSelectedPanel) {
    using Kind = SCommandTarget::Kind;
    struct Case {
        Kind kind;
        std::vector<int> top, bottom;
        bool reordered;
    };
    // FillRecord gives layers {1, 5} and {3} and effect 8 is inserted. A layer target appends to
    // that layer's end with no reorder reported. An effect or parameter target on effect 1 puts 8
    // right after it, giving {1, 8, 5}, and reports the layer as reordered. With no target, 8 goes
    // to the end of the last layer.
    const Case cases[] = {
        {Kind::Layer, {1, 5, 8}, {3}, false},
        {Kind::Effect, {1, 8, 5}, {3}, true},
        // A parameter panel stands for its effect.
        {Kind::Parameter, {1, 8, 5}, {3}, true},
        {Kind::None, {1, 5}, {3, 8}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SLayerList list;
        FillRecord(list, {{1, 5}, {3}});
        // The selected panel belongs to the first layer and, below layers, to its Move.
        SCommandTarget target{c.kind, c.kind == Kind::None ? nullptr : &list[0],
                              c.kind == Kind::Effect || c.kind == Kind::Parameter
                                  ? list[0].effects[0].get()
                                  : nullptr};
        const SCommandOutcome outcome = InsertEffect(list, 8, target);
        EXPECT_TRUE(outcome.changed);
        EXPECT_TRUE(outcome.failure.empty());
        EXPECT_EQ(EffectIds(list[0]), c.top);
        EXPECT_EQ(EffectIds(list[1]), c.bottom);
        EXPECT_EQ(outcome.reorderedLayer != nullptr, c.reordered);
        // Only the new effect gets a panel.
        int marked = 0;
        for (const auto& l : list.layers) {
            EXPECT_FALSE(l->panelMark);
            for (const auto& e : l->effects)
                marked += e->panelMark ? (e->effectId == 8 ? 1 : 100) : 0;
        }
        EXPECT_EQ(marked, 1);
    }
}

TEST(RecordCommands, InsertFailuresLeaveTheRecordAsItWas) {
    SLayerList layers;
    FillRecord(layers, {{1, 5}});
    SLayer stranger;
    auto lostEffect = CreateEffect(1);
    SLayerList empty;
    struct Case {
        SLayerList* list;
        std::int32_t id;
        SCommandTarget target;
        const char* text;
    };
    // One case for each failure: an undefined id, a layer outside the list, a parameter without
    // its effect, an effect without its layer, an effect absent from its layer, and an empty list.
    // Each must return its exact text and leave the packed bytes unchanged.
    const Case cases[] = {
        {&layers, 13, SCommandTarget::None(), "定義されていないエフェクト"},
        {&layers, 1, SCommandTarget::OfLayer(&stranger), "レイヤーが見つかりません"},
        {&layers, 1, SCommandTarget::OfParameter(&layers[0], nullptr), "親エフェクトが存在しない"},
        {&layers, 1, SCommandTarget::OfEffect(nullptr, layers[0].effects[0].get()),
         "親レイヤーが存在しない"},
        {&layers, 1, SCommandTarget::OfEffect(&layers[0], lostEffect.get()),
         "エフェクト挿入位置不明(2)"},
        {&empty, 1, SCommandTarget::None(), "レイヤーが存在しない"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto before = Packed(*c.list);
        const SCommandOutcome outcome = InsertEffect(*c.list, c.id, c.target);
        EXPECT_FALSE(outcome.changed);
        EXPECT_EQ(outcome.failure, c.text);
        EXPECT_EQ(Packed(*c.list), before);
    }
    // Failed inserts also keep the marks FillRecord left, so every item is still marked.
    EXPECT_TRUE(AllMarked(layers));
}

TEST(RecordCommands, UsageLimitOfThirtyMotionBlurAndAfterImageEffects) {
    SLayerList layers;
    FillRecord(layers, {{}});
    // Alternates 10, 9, 10, … for 29 effects, one below the combined limit of 30.
    for (int i = 0; i < 29; ++i)
        layers[0].effects.push_back(CreateEffect(i % 2 ? 9 : 10));
    EXPECT_FALSE(MotionBlurLimitReached(layers, 9));
    layers[0].effects.push_back(CreateEffect(9));
    EXPECT_TRUE(MotionBlurLimitReached(layers, 9));
    // One more effect 9 makes 30, which blocks either kind, while an unrelated effect such as 1 is
    // never limited.
    EXPECT_TRUE(MotionBlurLimitReached(layers, 10));
    EXPECT_FALSE(MotionBlurLimitReached(layers, 1));
    // The message follows the language switch; the test ends in Japanese, and the preset bar test
    // sets the language itself before relying on it.
    uitest::UseLanguage(false);
    EXPECT_EQ(MotionBlurLimitMessage(), "After Image and Motion Blur are available up to 30.");
    uitest::UseLanguage(true);
    EXPECT_EQ(MotionBlurLimitMessage(), "残像とモーションブラーは合計30個まで使用できます。");
    EXPECT_EQ(ResetQuestion(), "リセットしますか？");
}

TEST(RecordCommands, MoveUpAndDown) {
    SLayerList layers;
    FillRecord(layers, {{1, 5}, {3}});
    SLayer* first = &layers[0];
    CEffect* opacity = first->effects[1].get();
    const auto before = Packed(layers);
    // The first layer up and the last effect down change nothing.
    EXPECT_FALSE(MoveTarget(layers, SCommandTarget::OfLayer(first), false).changed);
    EXPECT_FALSE(MoveTarget(layers, SCommandTarget::OfEffect(first, opacity), true).changed);
    EXPECT_FALSE(MoveTarget(layers, SCommandTarget::OfParameter(first, opacity), false).changed);
    EXPECT_EQ(Packed(layers), before);

    // The first argument false moves up: the last effect swaps with the one above it, giving {5,
    // 1}. The layer is reported as reordered and the selection is kept.
    SCommandOutcome outcome = MoveTarget(layers, SCommandTarget::OfEffect(first, opacity), false);
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(outcome.reorderedLayer, first);
    EXPECT_FALSE(outcome.clearSelection);
    EXPECT_EQ(EffectIds(*first), (std::vector<int>{5, 1}));

    // Moving a layer down swaps the two layers; this asks for a full rebuild and a cleared
    // selection, and leaves every item marked.
    outcome = MoveTarget(layers, SCommandTarget::OfLayer(first), true);
    EXPECT_TRUE(outcome.changed && outcome.rebuildAll && outcome.clearSelection);
    EXPECT_EQ(&layers[1], first);
    EXPECT_TRUE(AllMarked(layers));

    SLayer stranger;
    EXPECT_EQ(MoveTarget(layers, SCommandTarget::OfLayer(&stranger), true).failure,
              "削除対象レイヤーが不明");
}

TEST(RecordCommands, DeleteLayersAndEffects) {
    SLayerList layers;
    FillRecord(layers, {{1, 5}});
    // The only layer cannot be deleted: nothing changes and the size stays 1.
    EXPECT_FALSE(DeleteTarget(layers, SCommandTarget::OfLayer(&layers[0])).changed);
    ASSERT_EQ(layers.Size(), 1u);

    SLayer* layer = &layers[0];
    SCommandOutcome outcome =
        DeleteTarget(layers, SCommandTarget::OfParameter(layer, layer->effects[0].get()));
    EXPECT_TRUE(outcome.changed && outcome.rebuildAll && outcome.clearSelection);
    EXPECT_EQ(EffectIds(*layer), (std::vector<int>{5}));
    EXPECT_EQ(DeleteTarget(layers, SCommandTarget::OfParameter(layer, nullptr)).failure,
              "親エフェクトが存在しない");
    auto lost = CreateEffect(5);
    EXPECT_EQ(DeleteTarget(layers, SCommandTarget::OfEffect(layer, lost.get())).failure,
              "削除対象エフェクトが不明");

    AppendNewLayer(layers);
    // After a new empty layer is appended, the old layer can be deleted, and the one left is the
    // new layer with no effects.
    EXPECT_TRUE(DeleteTarget(layers, SCommandTarget::OfLayer(layer)).changed);
    ASSERT_EQ(layers.Size(), 1u);
    EXPECT_TRUE(layers[0].effects.empty());
}

TEST(RecordCommands, ResetLeavesOneEmptyLayerAndKeepsSafeColor) {
    CVideoFilterParameter record;
    record.safeColor = 1;
    ASSERT_TRUE(GetPreset(9, record.layers));
    // ResetLayers is given only the layers, so safeColor keeps its 1 while preset 9's layers
    // shrink to one empty, marked layer.
    ResetLayers(record.layers);
    EXPECT_EQ(record.safeColor, 1u);
    ASSERT_EQ(record.layers.Size(), 1u);
    EXPECT_TRUE(record.layers[0].effects.empty());
    EXPECT_FALSE(record.layers[0].reservedFlag);
    EXPECT_TRUE(record.layers[0].panelMark);
}

// Every non-category preset (42 of them) must replace three filled layers with exactly what
// GetPreset builds. Every item is marked, each layer expanded and each effect collapsed.
TEST(RecordCommands, EveryPresetAppliesAsGetPresetLoadsItExpandedAndCollapsed) {
    int applied = 0;
    for (std::int32_t id = 0; id < kPresetTableEnd; ++id) {
        const SPresetEntry* entry = GetPresetInfo(id);
        if (!entry || entry->isCategory)
            continue;
        SCOPED_TRACE(id);
        SLayerList expected;
        ASSERT_TRUE(GetPreset(id, expected));
        SLayerList layers;
        FillRecord(layers, {{1}, {2}, {3}});
        ASSERT_TRUE(ApplyPreset(layers, id));
        EXPECT_EQ(Packed(layers), Packed(expected));
        EXPECT_TRUE(AllMarked(layers));
        for (const auto& l : layers.layers) {
            EXPECT_EQ(l->expanded, 1);
            for (const auto& e : l->effects)
                EXPECT_EQ(e->expanded, 0);
        }
        ++applied;
    }
    EXPECT_EQ(applied, 42);
    // A category does not load: the layers stay.
    SLayerList layers;
    FillRecord(layers, {{1}});
    const auto before = Packed(layers);
    // Id 11 is a category entry, so ApplyPreset refuses it and the bytes stay as they were.
    EXPECT_FALSE(ApplyPreset(layers, 11));
    EXPECT_EQ(Packed(layers), before);
}

TEST(PresetBar, CategoriesButtonsAndMenu) {
    uitest::UseLanguage(false);
    const auto categories = PresetCategoryItems();
    ASSERT_EQ(categories.size(), 8u);
    EXPECT_EQ(categories[0].name, "Frame in");
    EXPECT_EQ(categories[7].id, 44);
    uitest::UseLanguage(true);
    EXPECT_EQ(PresetCategoryItems()[5].name, "トレイル");
    EXPECT_EQ(PresetButtonsOf(0)[4].caption, "左からフレームイン＋ブレーキ");
    uitest::UseLanguage(false);

    // A short category hides the remaining buttons.
    const auto trail = PresetButtonsOf(38);
    EXPECT_TRUE(trail[0].shown && trail[1].shown);
    EXPECT_EQ(trail[1].presetId, 40);
    EXPECT_EQ(trail[1].caption, "Trail 2");
    EXPECT_EQ(trail[1].thumbnail, 12048);
    for (int k = 2; k < kPresetButtonCount; ++k)
        EXPECT_FALSE(trail[static_cast<std::size_t>(k)].shown) << k;
    const auto frameIn = PresetButtonsOf(0);
    for (const auto& button : frameIn)
        EXPECT_TRUE(button.shown);
    EXPECT_EQ(frameIn[9].presetId, 10);
    // Id 5 is a preset rather than a category, and -1 is none, so both show no buttons.
    EXPECT_FALSE(PresetButtonsOf(5)[0].shown);
    EXPECT_FALSE(PresetButtonsOf(-1)[0].shown);
    // PresetOfButton counts buttons from one: button 2 of category 38 is preset 40, the same
    // preset as trail[1].
    EXPECT_EQ(PresetOfButton(38, 2), 40);
    EXPECT_EQ(PresetOfButton(-1, 2), -1);

    // Eight popups hold the same 42 presets. A command is 42000 plus the preset id (42012 is
    // preset 12, Glow's first), and 41999 maps to no preset.
    const auto popups = PresetMenuPopups();
    ASSERT_EQ(popups.size(), 8u);
    std::size_t items = 0;
    for (const auto& popup : popups)
        items += popup.items.size();
    EXPECT_EQ(items, 42u);
    EXPECT_EQ(popups[1].title, "Glow");
    EXPECT_EQ(popups[1].items[0].command, 42012);
    EXPECT_EQ(popups[7].items.back().name, "Shake");
    EXPECT_EQ(PresetOfCommand(42047), 47);
    EXPECT_EQ(PresetOfCommand(41999), -1);
}
} // namespace
