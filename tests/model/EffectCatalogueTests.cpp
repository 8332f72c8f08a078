/*
 * Tests the effect factory and what each effect reports about itself. For every identifier, the
 * first case checks the flags of a new effect and its packed size. It also checks its packed
 * parameter order against its row order, its format version and the bytes of its unset values.
 * Later cases check that definitions are accepted and give defaults, that names and labels follow
 * the interface language, and how blur effects are counted across layers.
 */
#include "ModelTestSupport.h"

#include "model/EffectCatalogue.h"

#include <gmock/gmock.h>

#include <bit>
#include <cstdlib>
#include <string>

using namespace modeltest;
using ::testing::ElementsAreArray;

namespace {
void UseLanguage(const char* lang) {
    // LC_ALL overrides the other locale variables, so setting it alone picks the language that
    // EffectName and Label answer in.
    setenv("LC_ALL", lang, 1);
}

// Finds the member by comparing addresses, and returns nullptr when param belongs to no member of
// the effect.
const SParamDefinition* DefinitionOf(CEffect& effect, const void* param) {
    SParamMembers members;
    effect.GetMembers(members);
    for (const SParamMember& m : members.All())
        if (m.intParam == param || m.floatParam == param)
            return m.definition;
    return nullptr;
}

// Collects every int parameter before any float one, so each expected packed order lists int
// labels first.
std::vector<std::string> PackedLabels(CEffect& effect) {
    SParamLists lists;
    effect.GetAllPrm(lists);
    std::vector<std::string> labels;
    for (SIntParam* p : lists.Ints())
        labels.push_back(DefinitionOf(effect, p)->labelEnglish);
    for (SFloatParam* p : lists.Floats())
        labels.push_back(DefinitionOf(effect, p)->labelEnglish);
    return labels;
}

// Rows may order the same parameters differently, as the Shine, Rotate, Mask and Trail entries
// show.
std::vector<std::string> RowLabels(CEffect& effect) {
    SParamMembers rows;
    effect.GetRows(rows);
    std::vector<std::string> labels;
    for (const SParamMember& m : rows.All())
        labels.push_back(m.definition->labelEnglish);
    return labels;
}

struct CatalogueCase {
    std::int32_t id;
    std::size_t packedSize;
    std::vector<std::string> packedOrder;
    std::vector<std::string> rowOrder;
};

TEST(EffectCatalogue, PackedLayoutAndRowsOfEveryEffect) {
    const CatalogueCase cases[] = {
        {kEffectMove, 35, {"X(px)", "Y(px)"}, {"X(px)", "Y(px)"}},
        {kEffectBlurAverage, 35, {"X(px)", "Y(px)"}, {"X(px)", "Y(px)"}},
        {kEffectBlur, 35, {"X(px)", "Y(px)"}, {"X(px)", "Y(px)"}},
        {kEffectShine,
         87,
         {"Threshold", "Radius(px)", "R", "G", "B", "Brightness(%)"},
         {"Brightness(%)", "Radius(px)", "Threshold", "R", "G", "B"}},
        {kEffectOpacity, 22, {"Opacity(%)"}, {"Opacity(%)"}},
        {kEffectRotate,
         87,
         {"CenterX", "CenterY", "X(deg)", "Y(deg)", "Z(deg)", "ViewPoint(%)"},
         {"X(deg)", "Y(deg)", "Z(deg)", "ViewPoint(%)", "CenterX", "CenterY"}},
        {kEffectMask,
         100,
         {"Position X(px)", "Position Y(px)", "Inverse", "Edge Blur", "Size X(%)", "Size Y(%)",
          "Rotate(deg)"},
         {"Position X(px)", "Position Y(px)", "Size X(%)", "Size Y(%)", "Rotate(deg)", "Edge Blur",
          "Inverse"}},
        {kEffectResize, 35, {"X(%)", "Y(%)"}, {"X(%)", "Y(%)"}},
        {kEffectAfterImage, 22, {"Blur Opacity(%)"}, {"Blur Opacity(%)"}},
        {kEffectMotionBlur, 22, {"Blur Opacity(%)"}, {"Blur Opacity(%)"}},
        {kEffectWave,
         74,
         {"Amplitude", "Wave Length", "Phase", "Gradient(deg)", "Gradient Center"},
         {"Amplitude", "Wave Length", "Phase", "Gradient(deg)", "Gradient Center"}},
        {kEffectTrail,
         152,
         {"Specify RGB", "R", "G", "B", "Opacity (%)", "Length X (px)", "Length Y (px)", "Speed",
          "Density", "Size X (px)", "Size Y (px)"},
         {"Length X (px)", "Length Y (px)", "Speed", "Density", "Opacity (%)", "Size X (px)",
          "Size Y (px)", "Specify RGB", "R", "G", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<CEffect> effect = CreateEffect(c.id);
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->effectId, c.id);
        EXPECT_TRUE(effect->enabled);
        EXPECT_TRUE(effect->panelMark);
        EXPECT_EQ(effect->expanded, 1);
        EXPECT_EQ(effect->GetPackedSize(), c.packedSize);
        EXPECT_THAT(PackedLabels(*effect), ElementsAreArray(c.packedOrder));
        EXPECT_THAT(RowLabels(*effect), ElementsAreArray(c.rowOrder));
        // Only Move uses format version 101; every other effect in the table uses 100.
        EXPECT_EQ(effect->GetFormatVersion(),
                  c.id == kEffectMove ? kFormatVersion101 : kFormatVersion100);

        // A new effect packs its unset values, identifier at offset 4.
        std::vector<std::uint8_t> bytes(c.packedSize);
        // Pack advances cursor and lowers left as it writes, and the buffer is exactly the packed
        // size.
        std::uint8_t* cursor = bytes.data();
        std::size_t left = bytes.size();
        ASSERT_TRUE(effect->Pack(cursor, left));
        std::int32_t id = 0;
        std::uint32_t firstValue = 0;
        std::memcpy(&id, bytes.data() + 4, 4);
        std::memcpy(&firstValue, bytes.data() + 9, 4);
        EXPECT_EQ(id, c.id);
        SParamLists lists;
        effect->GetAllPrm(lists);
        // Ints are packed first, so the first value is an int whenever the effect has one, and
        // intCount decides which unset pattern to expect.
        EXPECT_EQ(firstValue, lists.intCount ? 0x80000000u : 0x00800000u);
    }
    // Identifiers outside the table give nullptr. kEffectBlur builds a CEffectBlurAverage and
    // kEffectMotionBlur builds a CEffectMotionBlurPreMultiply.
    EXPECT_EQ(CreateEffect(0), nullptr);
    EXPECT_EQ(CreateEffect(13), nullptr);
    EXPECT_NE(dynamic_cast<CEffectBlurAverage*>(CreateEffect(kEffectBlur).get()), nullptr);
    EXPECT_NE(dynamic_cast<CEffectMotionBlurPreMultiply*>(CreateEffect(kEffectMotionBlur).get()),
              nullptr);
}

TEST(EffectCatalogue, DefinitionsAreAcceptedAndGiveDefaults) {
    // Walks every identifier from kEffectMove up to kEffectIdEnd, so an effect missing from the
    // table above is still checked here.
    for (std::int32_t id = kEffectMove; id < kEffectIdEnd; ++id) {
        std::unique_ptr<CEffect> effect = CreateEffect(id);
        SParamMembers members;
        effect->GetMembers(members);
        for (const SParamMember& m : members.All())
            EXPECT_TRUE(m.definition->IsAccepted()) << id << " " << m.definition->labelEnglish;
    }
    CEffectTrail trail;
    trail.r.value = 3;
    // Only unset values are filled: r, set to 3, stays 3 while g gets 255.
    trail.SetUnsetToDefaults();
    EXPECT_EQ(trail.r.value, 3);
    EXPECT_EQ(trail.g.value, 255);
    EXPECT_EQ(trail.specifyRgb.value, 1);
    EXPECT_EQ(trail.sizeY.value, 2.0f);
    EXPECT_EQ(DefinitionOf(trail, &trail.sizeX)->minimum, 0.1f);
    CEffectMotionBlurPreMultiply motionBlur;
    motionBlur.SetUnsetToDefaults();
    EXPECT_EQ(motionBlur.blurOpacity.value, 90);
    CEffectMotionBlur afterImage;
    // The two blur classes have different opacity defaults: 90 for the pre-multiplied one and 50
    // for the other.
    afterImage.SetUnsetToDefaults();
    EXPECT_EQ(afterImage.blurOpacity.value, 50);
}

TEST(EffectCatalogue, NamesAndLabelsFollowTheInterfaceLanguage) {
    // The mask is built before the language changes. Label follows LC_ALL on each call, so the
    // same definition answers in English and then in Japanese.
    CEffectMask mask;
    UseLanguage("en_US.UTF-8");
    EXPECT_STREQ(EffectName(kEffectAfterImage), "After Image");
    EXPECT_STREQ(EffectName(kEffectTrail), "Trail");
    EXPECT_STREQ(EffectName(kEffectBlurAverage), "Blur (Average)");
    // Identifiers outside the table give an empty name, not nullptr.
    EXPECT_STREQ(EffectName(0), "");
    EXPECT_STREQ(EffectName(13), "");
    EXPECT_STREQ(DefinitionOf(mask, &mask.edgeBlur)->Label(), "Edge Blur");
    UseLanguage("ja_JP.UTF-8");
    EXPECT_STREQ(EffectName(kEffectAfterImage), "残像");
    EXPECT_STREQ(EffectName(kEffectTrail), "トレイル");
    EXPECT_STREQ(EffectName(kEffectMotionBlur), "モーションブラー");
    EXPECT_STREQ(DefinitionOf(mask, &mask.edgeBlur)->Label(), "エッジぼかし(px)");
    CEffectMotionBlurPreMultiply motionBlur;
    EXPECT_STREQ(DefinitionOf(motionBlur, &motionBlur.blurOpacity)->Label(), "比率(%)");
}

TEST(EffectCatalogue, CountsAfterImageAndMotionBlurInEveryLayer) {
    CVideoFilterParameter r;
    // Builds three layers, the middle one disabled. Each holds ten alternating after-image and
    // motion blur effects, the fourth of them disabled, plus a Move. The expected count for this
    // mix is kMaxMotionBlurEffects.
    for (int l = 0; l < 3; ++l) {
        r.layers.layers.push_back(std::make_unique<SLayer>());
        r.layers[l].enabled = l != 1;
        for (int e = 0; e < 10; ++e) {
            r.layers[l].effects.push_back(
                CreateEffect(e % 2 ? kEffectMotionBlur : kEffectAfterImage));
            r.layers[l].effects.back()->enabled = e != 3;
        }
        r.layers[l].effects.push_back(CreateEffect(kEffectMove));
    }
    EXPECT_EQ(CountMotionBlurEffects(r.layers), kMaxMotionBlurEffects);
}
} // namespace
