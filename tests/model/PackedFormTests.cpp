/*
 * Checks the packed byte form of a filter record: exact bytes for small records, a full pack and
 * unpack round trip, how unpacking fails and what it leaves behind, how an older-version package
 * is read, and the compare, copy, clone and reset helpers. Packages come either from packing
 * records through PackToBytes or from the Bytes builder, whose calls append fixed-width values in
 * call order, so hand-built sequences follow the layout field by field. Failure checks read the
 * LogFolder error list and keep only the messages added since each case began. MakeRichRecord is
 * shared so that packing, comparing and copying all see the same mix of fields.
 */
#include "ModelTestSupport.h"

#include "model/EffectCatalogue.h"

#include <gmock/gmock.h>

#include <bit>
#include <climits>

using namespace modeltest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {
using ByteVector = std::vector<std::uint8_t>;

// A record that uses every packed field: flags both ways, keys out of frame order with set
// exact positions, selections, several effect kinds and an empty layer.
CVideoFilterParameter MakeRichRecord() {
    CVideoFilterParameter r;
    r.safeColor = 1;
    r.layers.layers.push_back(SLayer::CreateDefault());
    auto& move = AddEffect<CEffectMove>(r.layers[0]);
    move.x.value = 12.5f;
    // Keys go in at frames 9, 0 and 6, out of frame order, so the read-back and copy checks can
    // show that stored order is kept and not sorted.
    AddKey(move.x, 9, 0.0f, kInterpolationLinear);
    AddKey(move.x, 0, -3000.0f, kInterpolationBezier, 0.25);
    AddKey(move.x, 6, 200.0f, kInterpolationBezier, 6.04054);
    // Selection is set only to show that it is dropped: the unpacked key reads false, and IsSame
    // ignores it.
    move.x.keys[1].selected = true;
    move.x.reserved = 0xDEADBEEF;
    move.y.value = -1.0f;
    auto& mask = AddEffect<CEffectMask>(r.layers[0]);
    mask.SetUnsetToDefaults();
    mask.inverse.value = 1;
    AddKey(mask.edgeBlur, 3, 77);

    // Layer 1 is disabled and holds a disabled effect next to one made from an identifier, which
    // covers the enabled flags at both levels.
    r.layers.layers.push_back(std::make_unique<SLayer>());
    r.layers[1].enabled = false;
    auto& trail = AddEffect<CEffectTrail>(r.layers[1]);
    trail.enabled = false;
    r.layers[1].effects.push_back(CreateEffect(kEffectBlur));

    // The third layer stays empty, so a zero effect count is packed as well.
    r.layers.layers.push_back(std::make_unique<SLayer>());
    return r;
}

// A plain record packs to 12 bytes. After SetDefaultRecord the record holds one layer and packs to
// 18 bytes, and that layer has panelMark set and expanded 1.
TEST(PackedForm, DefaultAndEmptyRecordsAreByteExact) {
    CVideoFilterParameter record;
    EXPECT_EQ(PackToBytes(record), (ByteVector{0x01, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));

    record.safeColor = 1;
    record.layers.layers.push_back(std::make_unique<SLayer>());
    record.SetDefaultRecord();
    EXPECT_EQ(PackToBytes(record), (ByteVector{0x01, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0x01, 0, 0, 0,
                                               0x01, 0x01, 0, 0, 0, 0}));
    ASSERT_EQ(record.layers.Size(), 1u);
    EXPECT_TRUE(record.layers[0].panelMark);
    EXPECT_EQ(record.layers[0].expanded, 1);
}

TEST(PackedForm, StaticOpacityEffectIs22Bytes) {
    CEffectOpacity opacity;
    opacity.opacity.value = 100.0f;
    // The buffer is sized from GetPackedSize, and Pack must use all of it, advancing the cursor
    // and counting left down to zero.
    ByteVector bytes(opacity.GetPackedSize());
    std::uint8_t* cursor = bytes.data();
    std::size_t left = bytes.size();
    ASSERT_TRUE(opacity.Pack(cursor, left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(bytes, (ByteVector{0x16, 0,    0,    0, 0x05, 0, 0, 0, 0x01, 0x00, 0x00,
                                 0xC8, 0x42, 0x00, 0, 0,    0, 0, 0, 0,    0,    0}));
}

// Unpacking the packed rich record must give an equal record that packs back to the same bytes.
// Fields outside the comparison come back at fixed values.
TEST(PackedForm, RichRecordReadsBackTheSame) {
    const CVideoFilterParameter original = MakeRichRecord();
    const ByteVector bytes = PackToBytes(original);

    CVideoFilterParameter read;
    ASSERT_TRUE(read.Unpack(bytes.data(), bytes.size()));
    EXPECT_TRUE(read.IsSame(original));
    EXPECT_EQ(PackToBytes(read), bytes);

    EXPECT_EQ(read.safeColor, 1u);
    ASSERT_EQ(read.layers.Size(), 3u);
    EXPECT_TRUE(read.layers[0].reservedFlag);
    EXPECT_FALSE(read.layers[1].enabled);
    EXPECT_FALSE(read.layers[1].reservedFlag);
    EXPECT_EQ(read.layers[1].effects[1]->effectId, kEffectBlur);
    EXPECT_FALSE(read.layers[1].effects[0]->enabled);
    EXPECT_TRUE(read.layers[2].effects.empty());

    const auto& move = dynamic_cast<const CEffectMove&>(*read.layers[0].effects[0]);
    ASSERT_EQ(move.x.keys.size(), 3u);
    EXPECT_EQ(move.x.keys[0].frame, 9); // stored order kept
    EXPECT_EQ(move.x.keys[1].exactFrame, 0.25);
    // Selection is not restored.
    EXPECT_FALSE(move.x.keys[1].selected);
    EXPECT_EQ(move.x.reserved, 0xDEADBEEFu);
    // Every unpacked layer ends with panelMark set and expanded 1, whatever the source held.
    for (const auto& layer : read.layers.layers) {
        EXPECT_TRUE(layer->panelMark);
        EXPECT_EQ(layer->expanded, 1);
    }
}

// The default record packs to 18 bytes, and Pack accepts only a buffer of exactly that size. Both
// 19 and 17 fail, and each message carries 18 followed by the size offered.
TEST_F(LogFolder, PackRefusesABufferOfAnotherSize) {
    CVideoFilterParameter record;
    record.SetDefaultRecord();
    ByteVector buffer(19);
    EXPECT_FALSE(record.Pack(buffer.data(), buffer.size()));
    EXPECT_FALSE(record.Pack(buffer.data(), 17));
    EXPECT_THAT(Errors(),
                ElementsAre("18 19 size 1 @VFPrm:Pack NG", "18 17 size 1 @VFPrm:Pack NG"));
}

// One malformed package, the messages it must log, whether the two starting layers survive, and
// the safeColor expected afterwards. 7 is the starting value and 0 the one written in the header.
struct UnpackFailureCase {
    const char* name;
    ByteVector bytes;
    std::vector<std::string> errors;
    bool untouched; // else one default layer
    std::uint32_t safeColor;
};

// Package header: the version word, then safeColor, each 32 bits.
Bytes Header(std::uint32_t version, std::uint32_t safeColor) {
    return std::move(Bytes().U32(version).U32(safeColor));
}

// A package with one layer holding one effect record of the given identifier.
ByteVector WithEffectId(std::int32_t id) {
    // After the header come one layer, its two byte fields and one effect. The effect record is 22
    // bytes including its own size word: 4 for the size, 4 for the identifier, then 1 + 4 (float)
    // + 1 + 4 + 4.
    Bytes b = Header(kFormatVersion101, 0);
    b.I32(1).U8(1).U8(1).I32(1);
    b.U32(22).I32(id).U8(1).F32(1.0f).U8(0).U32(0).I32(0);
    return b.data;
}

TEST_F(LogFolder, FailedUnpackLogsAndLeavesAUsableRecord) {
    // The smallest valid package is header 8, layer count 4, two byte fields and a zero effect
    // count, 18 bytes in all, the same size as the default record.
    ByteVector validDefault = Header(kFormatVersion101, 0).I32(1).U8(1).U8(1).I32(0).data;
    ByteVector oneMore = validDefault;
    // A single trailing byte makes this fail, so Unpack must consume the whole buffer.
    oneMore.push_back(0);

    // Inputs shorter than the header (3 and 6 bytes) leave the record as it was, with two layers
    // and safeColor 7. From a full header on, failure leaves one default layer and the safeColor
    // read from the header, except for a version mismatch, which keeps 7. The 65538 in that
    // message is 0x00010002.
    const UnpackFailureCase cases[] = {
        {"three bytes", {0x01, 0x00, 0x01}, {"3 size 1 @VFPrm:UnPack NG"}, true, 7},
        {"six bytes", {0x01, 0x00, 0x01, 0x00, 0, 0}, {"2 size 2 @VFPrm:UnPack NG"}, true, 7},
        {"eight bytes",
         Header(kFormatVersion101, 0).data,
         {"size 1 @SLL:UnPack NG", "0 unpack @VFPrm:UnPack NG"},
         false,
         0},
        {"newer version",
         Header(0x00010002, 0).I32(0).data,
         {"65537 65538 Version Mismatch"},
         false,
         7},
        {"one byte too many",
         oneMore,
         {"size 2 @SLL:UnPack NG", "1 unpack @VFPrm:UnPack NG", "1 size 3 @VFPrm:UnPack NG"},
         false,
         0},
        {"effect id 0",
         WithEffectId(0),
         {"0 GetInstance @SLay:UnPck NG", "0 22 Unpack @SLL:UnPack NG",
          "22 unpack @VFPrm:UnPack NG", "22 size 3 @VFPrm:UnPack NG"},
         false,
         0},
        {"effect id 13",
         WithEffectId(13),
         {"13 GetInstance @SLay:UnPck NG", "0 22 Unpack @SLL:UnPack NG",
          "22 unpack @VFPrm:UnPack NG", "22 size 3 @VFPrm:UnPack NG"},
         false,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors() accumulates across cases, so only the messages logged after this index belong
        // to the current case.
        const std::size_t before = Errors().size();
        CVideoFilterParameter record;
        // The record starts non-default, with safeColor 7 and two layers, so the checks can show
        // what a failure overwrites.
        record.safeColor = 7;
        record.layers.layers.push_back(std::make_unique<SLayer>());
        record.layers.layers.push_back(std::make_unique<SLayer>());

        EXPECT_FALSE(record.Unpack(c.bytes.data(), c.bytes.size()));

        const std::vector<std::string> all = Errors();
        EXPECT_THAT(std::vector<std::string>(all.begin() + before, all.end()),
                    ElementsAreArray(c.errors));
        EXPECT_EQ(record.safeColor, c.safeColor);
        // The version always ends as the current one, even after a failure.
        EXPECT_EQ(record.version, kCurrentFormatVersion);
        if (c.untouched) {
            EXPECT_EQ(record.layers.Size(), 2u);
        } else {
            ASSERT_EQ(record.layers.Size(), 1u);
            EXPECT_TRUE(record.layers[0].reservedFlag);
            EXPECT_TRUE(record.layers[0].effects.empty());
        }
    }
}

TEST(PackedForm, EveryTruncationOfAPackageFailsToTheDefaultLayer) {
    const ByteVector bytes = PackToBytes(MakeRichRecord());
    // Every length from the 8-byte header up to one byte short of the full package fails and
    // leaves one empty layer. Shorter inputs are the cases that leave the record as it was.
    for (std::size_t size = 8; size < bytes.size(); ++size) {
        CVideoFilterParameter record;
        ASSERT_FALSE(record.Unpack(bytes.data(), size)) << size;
        ASSERT_EQ(record.layers.Size(), 1u) << size;
        EXPECT_TRUE(record.layers[0].effects.empty());
    }
}

// Each package declares INT_MAX layers, effects or keys but has almost no bytes behind the count.
// Unpack must still fail and leave one layer.
TEST(PackedForm, HugeCountsWithoutTheirBytesFailQuickly) {
    // Layer count, effect count and key count at INT_MAX, each with almost nothing behind.
    const ByteVector layers = Header(kFormatVersion101, 0).I32(INT_MAX).U8(1).data;
    const ByteVector effects = Header(kFormatVersion101, 0).I32(1).U8(1).U8(1).I32(INT_MAX).data;
    // An opacity record with its value, a set keyed byte, the reserved word and a key count of
    // INT_MAX, followed by the bytes of a single key.
    const ByteVector keys = Header(kFormatVersion101, 0)
                                .I32(1)
                                .U8(1)
                                .U8(1)
                                .I32(1)
                                .U32(22)
                                .I32(kEffectOpacity)
                                .U8(1)
                                .F32(0)
                                .U8(1)
                                .U32(0)
                                .I32(INT_MAX)
                                .I32(0)
                                .F64(0)
                                .F32(0)
                                .I32(0)
                                .data;
    for (const ByteVector* bytes : {&layers, &effects, &keys}) {
        CVideoFilterParameter record;
        EXPECT_FALSE(record.Unpack(bytes->data(), bytes->size()));
        EXPECT_EQ(record.layers.Size(), 1u);
    }
    // A negative key count reads no keys, and a negative layer count no layers.
    const ByteVector negative = Header(kFormatVersion101, 0).I32(-5).data;
    CVideoFilterParameter record;
    EXPECT_TRUE(record.Unpack(negative.data(), negative.size()));
    EXPECT_EQ(record.layers.Size(), 0u);
}

TEST(PackedForm, OldMovePackageReadsAsFloatMove) {
    // Version 0x00010000: Move with integer X keyed (0, -3000) B, (6, 200) B, (9, 0) L.
    Bytes b = Header(kFormatVersion100, 0);
    b.I32(1).U8(1).U8(1).I32(1);
    // A 95-byte effect record including its size word: 9 for size, identifier and byte field, 13
    // for X (value, keyed byte, reserved word, key count), 60 for three 20-byte keys, and 13 for
    // Y.
    b.U32(95).I32(kEffectMove).U8(1);
    // In this version the parameter value and each key value are I32 (here 5). They have the same
    // width as the float that replaces them, so the sizes do not change when the record is packed
    // again.
    b.I32(5).U8(1).U32(3).I32(3);
    b.I32(0).F64(0).I32(-3000).I32(kInterpolationBezier);
    b.I32(6).F64(0).I32(200).I32(kInterpolationBezier);
    b.I32(9).F64(9.5).I32(0).I32(kInterpolationLinear);
    b.I32(-7).U8(0).U32(0).I32(0);
    // 12 bytes for the header and layer count, 6 for the layer's two byte fields and effect count,
    // then the effect record.
    ASSERT_EQ(b.Size(), 12u + 6u + 95u);

    CVideoFilterParameter record;
    // Reading the old package sets the record to the current version.
    ASSERT_TRUE(record.Unpack(b.data.data(), b.Size()));
    EXPECT_EQ(record.version, kCurrentFormatVersion);
    const auto& move = dynamic_cast<const CEffectMove&>(*record.layers[0].effects[0]);
    EXPECT_TRUE(move.x.keyed);
    EXPECT_EQ(move.x.value, 5.0f);
    EXPECT_EQ(move.x.reserved, 3u);
    ASSERT_EQ(move.x.keys.size(), 3u);
    const float values[] = {-3000.0f, 200.0f, 0.0f};
    const std::int32_t frames[] = {0, 6, 9};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(move.x.keys[i].value, values[i]);
        EXPECT_EQ(move.x.keys[i].frame, frames[i]);
    }
    // The exact frame 9.5 comes through unchanged.
    EXPECT_EQ(move.x.keys[2].exactFrame, 9.5);
    EXPECT_EQ(move.x.keys[0].interpolation, kInterpolationBezier);
    EXPECT_EQ(move.y.value, -7.0f);
    EXPECT_FALSE(move.y.keyed);

    // Packed again: same layout and size, current version word, values as float bits.
    Bytes expected = Header(kFormatVersion101, 0);
    expected.I32(1).U8(1).U8(1).I32(1);
    expected.U32(95).I32(kEffectMove).U8(1);
    expected.F32(5).U8(1).U32(3).I32(3);
    expected.I32(0).F64(0).F32(-3000).I32(kInterpolationBezier);
    expected.I32(6).F64(0).F32(200).I32(kInterpolationBezier);
    expected.I32(9).F64(9.5).F32(0).I32(kInterpolationLinear);
    expected.F32(-7).U8(0).U32(0).I32(0);
    EXPECT_EQ(PackToBytes(record), expected.data);
}

// The expanded and panelMark values of layers and effects, and key selection, do not affect
// IsSame. Swapping two keys does, so key order counts.
TEST(PackedForm, IsSameComparesOnlyPackedFields) {
    const CVideoFilterParameter a = MakeRichRecord();
    CVideoFilterParameter b = MakeRichRecord();
    b.layers[0].expanded = 0;
    b.layers[1].panelMark = false;
    b.layers[0].effects[0]->expanded = 0;
    b.layers[0].effects[0]->panelMark = false;
    dynamic_cast<CEffectMove&>(*b.layers[0].effects[0]).x.keys[0].selected = true;
    EXPECT_TRUE(a.IsSame(b));

    auto& keys = dynamic_cast<CEffectMove&>(*b.layers[0].effects[0]).x.keys;
    std::swap(keys[0], keys[1]);
    EXPECT_FALSE(a.IsSame(b));
}

// CopyTo replaces the destination's existing layer and copies the expanded values. The copied
// effect's panelMark is still true even though the source's was cleared.
TEST(PackedForm, CopyLayersToIsADeepCopyInStoredKeyOrder) {
    CVideoFilterParameter source = MakeRichRecord();
    source.layers[1].expanded = 0;
    source.layers[0].effects[0]->expanded = 0;
    source.layers[0].effects[0]->panelMark = false;

    CVideoFilterParameter copy;
    copy.layers.layers.push_back(SLayer::CreateDefault());
    source.CopyTo(copy);
    EXPECT_TRUE(copy.IsSame(source));
    EXPECT_EQ(copy.layers[1].expanded, 0);
    EXPECT_EQ(copy.layers[0].effects[0]->expanded, 0);
    EXPECT_TRUE(copy.layers[0].effects[0]->panelMark);

    auto& copiedMove = dynamic_cast<CEffectMove&>(*copy.layers[0].effects[0]);
    EXPECT_EQ(copiedMove.x.keys[0].frame, 9);
    // Changing the copy leaves the source key at 0, so the two records share no key storage.
    copiedMove.x.keys[0].value = 1.0f;
    EXPECT_EQ(dynamic_cast<CEffectMove&>(*source.layers[0].effects[0]).x.keys[0].value, 0.0f);
}

// CloneEffect fails for null and for an effect with another identifier. For one with the same
// identifier it copies the value across.
TEST(PackedForm, CloneEffectNeedsADestinationOfTheSameIdentifier) {
    CEffectOpacity opacity;
    opacity.opacity.value = 40.0f;
    EXPECT_FALSE(opacity.CloneEffect(nullptr));
    CEffectMotionBlur afterImage;
    EXPECT_FALSE(opacity.CloneEffect(&afterImage));
    CEffectOpacity other;
    ASSERT_TRUE(opacity.CloneEffect(&other));
    EXPECT_EQ(other.opacity.value, 40.0f);
}

// ResetToDefault restores the current version and a single default layer but keeps safeColor at 1.
TEST(PackedForm, ResetToDefaultKeepsSafeColor) {
    CVideoFilterParameter record = MakeRichRecord();
    record.version = 0;
    record.ResetToDefault();
    EXPECT_EQ(record.version, kCurrentFormatVersion);
    EXPECT_EQ(record.safeColor, 1u);
    ASSERT_EQ(record.layers.Size(), 1u);
    EXPECT_TRUE(record.layers[0].reservedFlag);
}
} // namespace
