// The preset table and its lookups: ids, categories, names in both languages, thumbnails and
// the failures of loading a preset.
#include "PresetTestSupport.h"

#include "model/Presets.h"
#include "model/VideoFilterParameter.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace presettest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// Collects entry ids in span order so gmock matchers can compare them with plain integer lists; an
// empty span gives an empty vector, which IsEmpty accepts.
std::vector<std::int32_t> Ids(std::span<const SPresetEntry> entries) {
    std::vector<std::int32_t> ids;
    for (const SPresetEntry& e : entries)
        ids.push_back(e.id);
    return ids;
}

using PresetTable = PresetTest;

// Every id below kPresetTableEnd must resolve to an entry carrying that same id, so the table is
// dense and indexed by id.
TEST_F(PresetTable, EntriesSitAtTheirIdsAndTheEndMarkerIsNotFound) {
    int categories = 0, presets = 0;
    for (std::int32_t id = 0; id < kPresetTableEnd; ++id) {
        const SPresetEntry* e = GetPresetInfo(id);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->id, id);
        // Category headings carry no package bytes and no thumbnail, and PresetThumbnail reports 0
        // for them as well.
        if (e->isCategory) {
            ++categories;
            EXPECT_EQ(e->data, nullptr) << id;
            EXPECT_EQ(e->size, 0u) << id;
            EXPECT_EQ(e->thumbnail, 0) << id;
            EXPECT_EQ(PresetThumbnail(id), 0) << id;
        } else {
            ++presets;
            EXPECT_NE(e->data, nullptr) << id;
            // Thumbnails of presets must lie in the closed range checked here.
            EXPECT_GE(e->thumbnail, 12043) << id;
            EXPECT_LE(e->thumbnail, 12060) << id;
        }
    }
    // Each id below the end is either a heading or a preset, so 8 + 42 = 50 ids, which is why 50
    // appears as the first unknown id elsewhere.
    EXPECT_EQ(categories, 8);
    EXPECT_EQ(presets, 42);
    // Unknown ids (the end marker, negatives, one past it, the minimum int) give null, an empty
    // name, thumbnail 0, no presets and position 0 from every lookup instead of failing.
    for (std::int32_t id : {kPresetTableEnd, -1, 51, INT32_MIN}) {
        EXPECT_EQ(GetPresetInfo(id), nullptr) << id;
        EXPECT_STREQ(PresetName(id), "") << id;
        EXPECT_EQ(PresetThumbnail(id), 0) << id;
        EXPECT_THAT(Ids(PresetsOfCategory(id)), IsEmpty()) << id;
        EXPECT_EQ(PresetPositionInCategory(id), 0) << id;
    }
    // Thumbnails do not follow id order: 39 maps to a lower value than 9.
    EXPECT_EQ(PresetThumbnail(39), 12048);
    EXPECT_EQ(PresetThumbnail(9), 12051);
}

// Headings sit at 0, 11, 15, 20, 30, 38, 41 and 44, and each lists the ids up to the next heading
// or the table end.
TEST_F(PresetTable, CategoriesListTheirPresets) {
    EXPECT_THAT(Ids(PresetsOfCategory(0)), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    EXPECT_THAT(Ids(PresetsOfCategory(11)), ElementsAre(12, 13, 14));
    EXPECT_THAT(Ids(PresetsOfCategory(15)), ElementsAre(16, 17, 18, 19));
    EXPECT_THAT(Ids(PresetsOfCategory(20)), ElementsAre(21, 22, 23, 24, 25, 26, 27, 28, 29));
    EXPECT_THAT(Ids(PresetsOfCategory(30)), ElementsAre(31, 32, 33, 34, 35, 36, 37));
    EXPECT_THAT(Ids(PresetsOfCategory(38)), ElementsAre(39, 40));
    EXPECT_THAT(Ids(PresetsOfCategory(41)), ElementsAre(42, 43));
    EXPECT_THAT(Ids(PresetsOfCategory(44)), ElementsAre(45, 46, 47, 48, 49));
    // From a preset: the ones after it up to the next heading; the last one has none.
    EXPECT_THAT(Ids(PresetsOfCategory(23)), ElementsAre(24, 25, 26, 27, 28, 29));
    // 49 is the last entry before the end, so nothing follows it.
    EXPECT_THAT(Ids(PresetsOfCategory(49)), IsEmpty());
    // 10 is followed directly by heading 11, so its list is empty.
    EXPECT_THAT(Ids(PresetsOfCategory(10)), IsEmpty());

    // Positions count from the heading; the largest category fills the ten preset buttons.
    const struct {
        std::int32_t id, position;
    } positions[] = {{1, 0},  {10, 9}, {12, 0}, {14, 2}, {23, 2}, {29, 8},
                     {39, 0}, {40, 1}, {43, 1}, {49, 4}, {0, 0},  {44, 0}};
    // Traced: 23 comes after heading 20 through 21 (0) and 22 (1), so it is 2; headings such as 0
    // and 44 report 0 themselves.
    for (const auto& c : positions)
        EXPECT_EQ(PresetPositionInCategory(c.id), c.position) << c.id;
}

// SetUp leaves LANG at C.UTF-8, so these first names are English.
TEST_F(PresetTable, NamesFollowTheInterfaceLanguage) {
    EXPECT_STREQ(PresetName(5), "Frame in from left + Brake");
    EXPECT_STREQ(PresetName(0), "Frame in");
    EXPECT_STREQ(PresetName(39), "Trail 1");

    // The Japanese LANG switches the names; the end marker 50 still gives "".
    setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_STREQ(PresetName(5), "左からフレームイン＋ブレーキ");
    EXPECT_STREQ(PresetName(9), "4 方向からフレームイン");
    EXPECT_STREQ(PresetName(39), "トレイル1");
    EXPECT_STREQ(PresetName(44), "その他");
    EXPECT_STREQ(PresetName(50), "");

    // LC_ALL outranks LC_MESSAGES, which outranks LANG; the choice is made on every call.
    setenv("LC_MESSAGES", "en_US.UTF-8", 1);
    EXPECT_STREQ(PresetName(5), "Frame in from left + Brake");
    // A bare "ja" in LC_ALL is enough to win over the English LC_MESSAGES.
    setenv("LC_ALL", "ja", 1);
    EXPECT_STREQ(PresetName(5), "左からフレームイン＋ブレーキ");
    // An empty LC_ALL counts as unset, so LC_MESSAGES decides again.
    setenv("LC_ALL", "", 1);
    EXPECT_STREQ(PresetName(5), "Frame in from left + Brake");

    // The entry keeps both names whatever the locale.
    const SPresetEntry* e = GetPresetInfo(24);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->nameEnglish, "Z-axis Rotate + After Image 1");
    EXPECT_STREQ(e->nameJapanese, "Z 軸回転＋残像 1");
}

TEST_F(PresetTable, PresetIdByNameFindsPresetsInEitherLanguage) {
    EXPECT_EQ(PresetIdByName("Shake"), 49);
    EXPECT_EQ(PresetIdByName("シェイク＋拡大"), 36);
    // "Wave" names both a category and a preset: the preset is meant.
    EXPECT_EQ(PresetIdByName("Wave"), 18);
    // "Frame in" names only heading 0, and headings are not found by name.
    EXPECT_EQ(PresetIdByName("Frame in"), -1);
    // Matching is case-sensitive.
    EXPECT_EQ(PresetIdByName("shake"), -1);
    EXPECT_EQ(PresetIdByName(""), -1);
    // A null name gives -1 rather than being dereferenced.
    EXPECT_EQ(PresetIdByName(nullptr), -1);
}

// Headings 0 and 44 are real entries without data and log "Err"; 50 and -1 have no entry and log
// "GetInfo"; each failure clears the destination's pre-seeded layer.
TEST_F(PresetTable, GetPresetFailuresEmptyTheDestinationAndAreLogged) {
    for (std::int32_t id : {0, 50, -1, 44}) {
        SLayerList destination;
        destination.layers.push_back(SLayer::CreateDefault());
        EXPECT_FALSE(GetPreset(id, destination)) << id;
        EXPECT_EQ(destination.Size(), 0u) << id;
    }
    // Lines come oldest first, matching the order of the ids above.
    EXPECT_THAT(Errors(), ElementsAre("0 Err @Preset:GetPre NG", "50 GetInfo @Preset:GetPre NG",
                                      "-1 GetInfo @Preset:GetPre NG", "44 Err @Preset:GetPre NG"));
}

TEST_F(PresetTable, GetPresetReplacesTheLayersAndCanBeRepeated) {
    SLayerList destination;
    for (int i = 0; i < 3; ++i)
        destination.layers.push_back(SLayer::CreateDefault());
    ASSERT_TRUE(GetPreset(7, destination));
    // Three default layers become exactly two, so loading replaces the list instead of appending
    // to it.
    ASSERT_EQ(destination.Size(), 2u);

    // A second load of the same preset gives the same layers: the package is not consumed.
    SLayerList again;
    ASSERT_TRUE(GetPreset(7, again));
    CVideoFilterParameter a, b;
    destination.CopyLayersTo(a.layers);
    again.CopyLayersTo(b.layers);
    EXPECT_TRUE(a.IsSame(b));
    EXPECT_TRUE(destination[0].panelMark);
    EXPECT_EQ(destination[0].expanded, 1);
    EXPECT_THAT(Errors(), IsEmpty());
}
} // namespace
