// The JSON animation form of the parameter record: lossless both ways, and every error in a
// document named by its path with what is allowed there.
#include "ParamSetting.h"
#include "hostkit/AnimationJson.h"

#include "model/EffectCatalogue.h"
#include "model/EffectId.h"
#include "model/PresetTable.h"
#include "model/VideoFilterParameter.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
using namespace vmfx;
using namespace hostkit;

// Packs the record into a buffer sized by GetPackedSize. A failed Pack is recorded as a non-fatal
// failure rather than stopping the test, and the buffer is returned either way.
std::vector<std::uint8_t> Packed(const CVideoFilterParameter& record) {
    std::vector<std::uint8_t> bytes(record.GetPackedSize());
    EXPECT_TRUE(record.Pack(bytes.data(), bytes.size()));
    return bytes;
}

// Turns the record into JSON text and parses that text straight back into package bytes, so
// equality with Packed shows that nothing was lost either way. On a parse failure the parser's
// error text is attached to the expectation.
std::vector<std::uint8_t> ThroughJson(const CVideoFilterParameter& record) {
    std::vector<std::uint8_t> packed;
    std::string error;
    EXPECT_TRUE(PackageFromJson(RecordToJson(record), packed, error)) << error;
    return packed;
}

TEST(AnimationJson, EveryPresetRoundTripsByteForByte) {
    int presets = 0, oldLayout = 0;
    // Walks every slot of the preset table. Null entries and category headings carry no record, so
    // they are skipped and not counted.
    for (std::int32_t id = 0; id < kPresetTableEnd; ++id) {
        const SPresetEntry* entry = GetPresetInfo(id);
        if (!entry || entry->isCategory)
            continue;
        ++presets;
        // Some presets are stored in the old layout; those come back as the current version.
        const std::vector<std::uint8_t> stored(entry->data, entry->data + entry->size);
        CVideoFilterParameter old;
        ASSERT_TRUE(old.Unpack(stored.data(), stored.size()));
        const std::vector<std::uint8_t> current = Packed(old);
        // Only presets in the current layout must repack to exactly their stored bytes. Old-layout
        // presets come back in the current version, so they are instead held to the JSON round
        // trip against their repacked form.
        if (stored[0] == 0x00)
            ++oldLayout;
        else
            EXPECT_EQ(current, stored) << "preset " << id;
        // The JSON round trip is compared with the repacked bytes, not the stored ones, so
        // old-layout presets are checked as well.
        EXPECT_EQ(ThroughJson(old), current) << "preset " << id;

        // Unpacking the repacked bytes and going through JSON again gives the same bytes, which
        // shows the current layout is stable under a second pass.
        CVideoFilterParameter reread;
        ASSERT_TRUE(reread.Unpack(current.data(), current.size()));
        EXPECT_EQ(ThroughJson(reread), current) << "preset " << id;
    }
    // The count of non-category presets is pinned at 42, and at least one old-layout preset is
    // required. If the table loses its old-layout entries, this fails instead of silently skipping
    // that branch.
    EXPECT_EQ(presets, 42);
    EXPECT_GT(oldLayout, 0);
}

// Fields no panel shows and bit patterns a decimal text could lose all survive.
TEST(AnimationJson, UnusualFieldsAndFloatBitsSurvive) {
    CVideoFilterParameter record;
    record.safeColor = 7;
    auto layer = SLayer::CreateDefault();
    layer->enabled = false;
    auto trail = CreateEffect(kEffectTrail);
    trail->enabled = false;
    SParamLists lists;
    trail->GetAllPrm(lists);
    // Left unset: the sentinels INT_MIN and FLT_MIN.
    lists.floats[0]->value = 0.1f;
    // Negative zero differs from zero only in its sign bit, so a text form that wrote plain 0
    // would lose it.
    lists.floats[1]->value = -0.0f;
    // This is the float just above 80. The written decimal must have enough digits to read back to
    // this exact value and not to 80.
    lists.floats[2]->value = nextafterf(80.0f, 81.0f);
    lists.floats[3]->keyed = true; // keyed without keys
    // The reserved word has no meaning the writer can check, yet its bit pattern must come back
    // unchanged.
    lists.floats[4]->reserved = 0xDEADBEEF;
    lists.ints[1]->keyed = false; // keys kept while static
    lists.ints[1]->keys.push_back({3, 0.0, kInterpolationBezier, 12, false});
    lists.floats[5]->keyed = true;
    // This key has an exactFrame of negative zero and an interpolation code of 7, which is neither
    // of the named kinds. Both must still survive.
    lists.floats[5]->keys.push_back({0, -0.0, 7, 0.1f, false});
    // Two keys share frame 7. Their exactFrame values differ only in the last double bits, and the
    // interpolation codes differ as well, so keys with the same frame must stay distinct and in
    // order.
    lists.floats[5]->keys.push_back({7, 7.000000029802322, kInterpolationLinear, 99.9f, false});
    // 1e-7f added to 0.1f lands some ulps above 0.1f, so this value must not be printed as 0.1.
    lists.floats[5]->keys.push_back({7, 0.0, kInterpolationBezier, 1e-7f + 0.1f, false});
    layer->effects.push_back(std::move(trail));
    record.layers.layers.push_back(std::move(layer));

    // Byte equality covers every unusual field set above at once. The text checks that follow pin
    // how two of those fields are written.
    const std::vector<std::uint8_t> bytes = Packed(record);
    EXPECT_EQ(ThroughJson(record), bytes);
    const std::string text = RecordToJson(record);
    // A value left at its sentinel is written as the word "unset", not as the raw number. 0.1f is
    // written as plain 0.1 while the bytes still match, so the writer prints a short decimal that
    // reads back to the same float.
    EXPECT_NE(text.find("\"Specify RGB\": \"unset\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Opacity (%)\": 0.1,"), std::string::npos) << text;
}

TEST(AnimationJson, HandWrittenDocumentTakesDefaults) {
    const std::string text = R"j({"layers": [{"effects": [
        {"effect": "Opacity", "params": {"Opacity(%)" : {
        "keys" : [
            {"frame" : 0, "value" : 0}, {"frame" : 10, "value" : 100, "interpolation" : "Bezier"}
        ]
    }
}
},
        {"id": 8}]
}]
})j";
    CVideoFilterParameter record;
    std::string error;
    // The document leaves out layer flags, the effect's other parameters, one key's interpolation
    // and every exactFrame, so every check below is on a default the reader fills in.
    ASSERT_TRUE(RecordFromJson(text, record, error)) << error;
    ASSERT_EQ(record.layers.Size(), 1u);
    const SLayer& layer = record.layers[0];
    EXPECT_TRUE(layer.enabled);
    EXPECT_FALSE(layer.reservedFlag);
    ASSERT_EQ(layer.effects.size(), 2u);
    SParamLists opacity;
    layer.effects[0]->GetAllPrm(opacity);
    // Giving keys makes the parameter keyed even though the document never says "keyed".
    EXPECT_TRUE(opacity.floats[0]->keyed);
    EXPECT_EQ(opacity.floats[0]->value, 100.0f);
    // Frame 5 lies halfway between the keys at frames 0 and 10, and 50 is halfway between their
    // values 0 and 100.
    EXPECT_EQ(opacity.floats[0]->ValueAt(5), 50.0f);
    // An omitted exactFrame is taken from the key's frame.
    EXPECT_EQ(opacity.floats[0]->keys[0].exactFrame, 0.0);
    SParamLists resize;
    // The second entry names only id 8. It is still built as a full effect, with its first float
    // at 100 and not keyed.
    layer.effects[1]->GetAllPrm(resize);
    EXPECT_EQ(resize.floats[0]->value, 100.0f);
    EXPECT_FALSE(resize.floats[0]->keyed);
}

TEST(AnimationJson, InvalidDocumentsNameTheirPath) {
    // Each body becomes the second effect after a plain Blur, so every expected path reads
    // effects[1].
    const auto effect = [](const std::string& body) {
        return R"j({"layers": [{"effects": [{"effect": "Blur"}, )j" + body + "]}]}";
    };
    // Wraps a JSON value as the X(px) parameter of a Move effect, the place where the range and
    // key checks below are tested.
    const auto moveX = [&](const std::string& param) {
        return effect(R"j({"effect": "Move", "params": {"X(px)": )j" + param + "}}");
    };
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"{\"layers\": [", "not valid JSON: "},
        {"{\"layers\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "not valid JSON: nested more than 16 levels deep"},
        {"[]", "document: must be an object"},
        {"{}", "layers: must be a list of layers"},
        {R"j({"layers": [], "colour": 1})j", "document.colour: unknown member; allowed: "
                                             "\"$schema\", \"format\", \"safeColor\", \"layers\""},
        {R"j({"format": "other", "layers": []})j", "format: must be \"vmfx-animation\""},
        {R"j({"layers": [{"enabled": 1}]})j", "layers[0].enabled: must be true or false"},
        {effect(R"j({"effect": "Glow"})j"),
         "layers[0].effects[1].effect: unknown effect \"Glow\"; allowed: \"Move\", "
         "\"Blur (Average)\", \"Blur\", \"Shine\", \"Opacity\", \"3D Rotate\", \"Mask\", "
         "\"Resize\", \"After Image\", \"Motion Blur\", \"Wave\", \"Trail\""},
        {effect(R"j({"id": 13})j"), "layers[0].effects[1].id: must be a whole number from 1 to 12"},
        {effect(R"j({"effect": "Move", "id": 2})j"),
         "layers[0].effects[1].id: 2 is not the id of \"Move\" (1)"},
        {effect("{}"), "layers[0].effects[1]: needs \"effect\""},
        {effect(R"j({"effect": "Move", "params": {"Z(px)": 1}})j"),
         "layers[0].effects[1].params[\"Z(px)\"]: unknown parameter of Move; allowed: "
         "\"X(px)\", \"Y(px)\""},
        {moveX("10001"), "layers[0].effects[1].params[\"X(px)\"]: out of range; allowed: a "
                         "number from -10000 to 10000 or \"unset\""},
        {moveX("1e300"), "params[\"X(px)\"]: out of range"},
        {moveX("\"NaN\""), "params[\"X(px)\"]: out of range"},
        {effect(R"j({"effect": "Blur", "params": {"X(px)": 2.5}})j"),
         "params[\"X(px)\"]: out of range; allowed: a whole number from 0 to 1000 or \"unset\""},
        {effect(R"j({"effect": "Trail", "params": {"Size X (px)": 0.09}})j"),
         "params[\"Size X (px)\"]: out of range; allowed: a number from 0.1 to 100"},
        {moveX(R"j({"keys": [{"frame": 0, "value": 0}, {"frame": 5, "value": 1},
                             {"frame": 4, "value": 2}]})j"),
         "layers[0].effects[1].params[\"X(px)\"].keys[2].frame: 4 comes before frame 5 of the "
         "previous key; keys must be in frame order"},
        {moveX(R"j({"keys": [{"frame": 0, "value": -10001}]})j"),
         "params[\"X(px)\"].keys[0].value: out of range"},
        {moveX(R"j({"keys": [{"frame": 0}]})j"),
         "params[\"X(px)\"].keys[0]: needs \"frame\" and \"value\""},
        {moveX(R"j({"keys": [{"frame": 2147483648, "value": 0}]})j"),
         "keys[0].frame: must be a whole number from -2147483648 to 2147483647"},
        {moveX(R"j({"keys": [{"frame": 0, "value": 0, "interpolation": "Step"}]})j"),
         "keys[0].interpolation: unknown interpolation; allowed: \"Linear\", \"Bezier\""},
        {moveX(R"j({"keys": [{"frame": 0, "value": 0, "exactFrame": -1}]})j"),
         "keys[0].exactFrame: must be a number of frames, 0 or more"},
        {moveX(R"j({"keys": {}})j"), "params[\"X(px)\"].keys: must be a list of keys"},
        {moveX(R"j({"reserved": -1})j"), "params[\"X(px)\"].reserved: must be a whole number"},
    };
    // Each case starts from a fresh default record, so one case's failure cannot leak into the
    // next.
    for (const Case& c : cases) {
        CVideoFilterParameter record;
        record.SetDefaultRecord();
        const std::vector<std::uint8_t> before = Packed(record);
        std::string error;
        EXPECT_FALSE(RecordFromJson(c.text, record, error)) << c.text;
        // Messages are matched as substrings, so a case may give only the tail of a path or the
        // start of a message.
        EXPECT_NE(error.find(c.message), std::string::npos)
            << "document: " << c.text << "\nmessage:  " << error;
        // A rejected document must leave the record exactly as it was, so the reader may not write
        // partial results into it.
        EXPECT_EQ(Packed(record), before) << c.text;
    }
}

TEST(AnimationJson, JsonIsRecognisedByNameOrContent) {
    // Leading whitespace before the opening brace still counts as JSON content.
    const std::string doc = "\n  {\"layers\": []}";
    const std::vector<std::uint8_t> text(doc.begin(), doc.end());
    const std::vector<std::uint8_t> package = {0x01, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(IsAnimationJson("anim.pck", text));
    // A .JSON name, in any letter case, is enough even when the content is binary.
    EXPECT_TRUE(IsAnimationJson("anim.JSON", package));
    EXPECT_FALSE(IsAnimationJson("anim.pck", package));
    // Empty content under a non-JSON name is not taken as JSON.
    EXPECT_FALSE(IsAnimationJson("anim.pck", {}));
}

TEST(ParamSetting, ChangesOneStaticValueOrSaysWhatIsAllowed) {
    // The Move effect's X(px) is keyed through frames 0 and 9, so the final check can show that a
    // setting overrides the keys.
    const std::string doc = R"j({"layers": [{"effects": [{"effect": "Move", "params": {"X(px)":
        {"keys": [{"frame": 0, "value": 5}, {"frame": 9, "value": 50}]}}}, {"effect": "Blur"}]}]})j";
    struct Case {
        const char* setting;
        const char* message; // empty: accepted
    } cases[] = {
        {"1.Move.X(px)=-120.5", ""},
        {"1.2.Y(px)=7", ""},
        {"1.Blur.X(px)=1000", ""},
        {"nonsense", "expected LAYER.EFFECT.PARAM=VALUE"},
        {"0.Move.X(px)=1", "no layer 0; the package has layers 1 to 1"},
        {"1.3.X(px)=1", "layer 1 has no effect \"3\"; it holds: 1 Move, 2 Blur"},
        {"1.Move.Z=1", "Move has no parameter \"Z\"; allowed: \"X(px)\", \"Y(px)\""},
        {"1.Move.X(px)=10001", "\"10001\" is out of range; allowed: a number from -10000 to 10000"},
        {"1.Move.X(px)=nan", "out of range"},
        {"1.Move.X(px)=", "out of range"},
        {"1.Blur.X(px)=2.5", "allowed: a whole number from 0 to 1000"},
        {"1.Blur.X(px)=4e9", "allowed: a whole number from 0 to 1000"},
    };
    for (const Case& c : cases) {
        CVideoFilterParameter record;
        std::string error;
        // The document is parsed again for each case, so an accepted setting never carries into
        // the next one.
        ASSERT_TRUE(RecordFromJson(doc, record, error)) << error;
        const std::vector<std::uint8_t> before = Packed(record);
        const bool ok = ApplyParamSetting(c.setting, record, error);
        // An empty message marks a case that must be accepted. For these the only check is that
        // ApplyParamSetting succeeds.
        if (*c.message == '\0') {
            EXPECT_TRUE(ok) << c.setting << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.setting;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.setting << ": " << error;
        // A rejected setting must leave the packed bytes unchanged.
        EXPECT_EQ(Packed(record), before) << c.setting;
    }
    // A keyed parameter becomes static at the value given; its keys stay for the package.
    CVideoFilterParameter record;
    std::string error;
    ASSERT_TRUE(RecordFromJson(doc, record, error));
    ASSERT_TRUE(ApplyParamSetting("1.Move.X(px)=-120.5", record, error)) << error;
    SParamLists move;
    record.layers[0].effects[0]->GetAllPrm(move);
    // Frame 9 is the last key, whose value is 50. Reading -120.5 there shows the parameter is no
    // longer keyed.
    EXPECT_EQ(move.floats[0]->ValueAt(9), -120.5f);
    EXPECT_EQ(move.floats[0]->keys.size(), 2u);
}
} // namespace
