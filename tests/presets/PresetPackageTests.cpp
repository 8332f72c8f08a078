// Every preset's package: its size and version word, that it reads and packs again to the
// same layers, and its layer and effect structure, static values and key positions as the
// presets are described.
#include "PresetTestSupport.h"

#include "model/Presets.h"
#include "model/VideoFilterParameter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

using namespace presettest;
using ::testing::IsEmpty;

namespace {
// Version words of the package header: most presets are V100, 39 and 40 are V101, and every
// package comes back from CVideoFilterParameter as V101.
constexpr std::uint32_t V100 = 0x00010000;
constexpr std::uint32_t V101 = 0x00010001;

// Layers separated by '/', each "reservedFlag:effect ids in chain order".
struct SExpectedPreset {
    // Preset id, byte length of its package and the version word read from it. chains is in the
    // form Chains writes, so "1:4 7/0:" is two layers, the second with flag 0 and no effects.
    std::int32_t id;
    std::uint64_t size;
    std::uint32_t version;
    const char* chains;
};

// The ids are not contiguous, and only these are checked; each row drives every check of the first
// test.
const SExpectedPreset kPresets[] = {
    {1, 210, V100, "1:1 3 9"},
    {2, 210, V100, "1:1 3 9"},
    {3, 135, V100, "1:1 9"},
    {4, 135, V100, "1:1 9"},
    {5, 457, V100, "1:1 3 9 6"},
    {6, 457, V100, "1:1 3 9 6"},
    {7, 408, V100, "1:1 3 9/1:1 3 9"},
    {8, 210, V100, "1:1 3 9"},
    {9, 584, V100, "1:1 9/0:1 9/0:1 9/0:1 9"},
    {10, 330, V100, "1:8 1 9"},
    {12, 251, V100, "1:4 7/0:"},
    {13, 251, V100, "1:4 7/0:"},
    {14, 305, V100, "1:4 7"},
    {16, 274, V100, "1:11 5"},
    {17, 247, V100, "1:3 11"},
    {18, 132, V100, "1:11"},
    {19, 321, V100, "1:4 5 11"},
    {21, 322, V100, "1:6 1 9"},
    {22, 242, V100, "1:6 1 9"},
    {23, 262, V100, "1:6 1 9"},
    {24, 404, V100, "1:6 8 9 5"},
    {25, 364, V100, "1:6 8 9 5"},
    {26, 517, V100, "1:8 6 1 9"},
    {27, 334, V100, "1:4 6 5"},
    {28, 347, V100, "1:4 1 6"},
    {29, 542, V100, "1:1 8 9 5/0:8 6 9"},
    {31, 322, V100, "1:4 8 10"},
    {32, 302, V100, "1:4 8 10"},
    {33, 547, V100, "0:8 4 5 9/1:8 10"},
    {34, 302, V100, "1:8 4 9"},
    {35, 282, V100, "1:8 6 9"},
    {36, 360, V100, "1:8 6"},
    {37, 208, V100, "1:3 8"},
    {39, 170, V101, "0:12"},
    {40, 170, V101, "0:12"},
    {42, 290, V100, "1:1 8 9"},
    {43, 270, V100, "1:1 8 9"},
    {45, 93, V100, "1:3"},
    {46, 275, V100, "1:8 9"},
    {47, 153, V100, "1:8"},
    {48, 275, V100, "1:8 9"},
    {49, 1293, V100, "1:8"},
};

// Layers are joined by '/' and effect ids by spaces; a package without layers gives an empty
// string.
std::string Chains(const Package& pkg) {
    std::ostringstream out;
    for (std::size_t l = 0; l < pkg.layers.size(); ++l) {
        out << (l ? "/" : "") << pkg.layers[l].reservedFlag << ":";
        for (std::size_t e = 0; e < pkg.layers[l].effects.size(); ++e)
            out << (e ? " " : "") << pkg.layers[l].effects[e].id;
    }
    return out.str();
}

// A missing entry or data pointer gives a default Package; callers assert ok before indexing into
// it.
Package ReadEntry(std::int32_t id) {
    const SPresetEntry* entry = GetPresetInfo(id);
    if (!entry || !entry->data)
        return {};
    return ReadPackage(entry->data, entry->size);
}

using PresetPackage = PresetTest;

// For each preset the entry must be a non-category item of the listed size, read with the listed
// version and chains, and have every layer and effect enabled. Unpacking it into
// CVideoFilterParameter and packing again must then keep the size and the layers.
TEST_F(PresetPackage, EveryPackageHasItsSizeAndVersionAndReadsBackToTheSameLayers) {
    for (const SExpectedPreset& p : kPresets) {
        SCOPED_TRACE(p.id);
        const SPresetEntry* entry = GetPresetInfo(p.id);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->data, nullptr);
        EXPECT_EQ(entry->isCategory, 0);
        EXPECT_EQ(entry->size, p.size);

        const Package original = ReadPackage(entry->data, entry->size);
        ASSERT_TRUE(original.ok);
        EXPECT_EQ(original.version, p.version);
        EXPECT_EQ(original.safeColor, 0u);
        EXPECT_EQ(Chains(original), p.chains);
        for (const Layer& layer : original.layers) {
            EXPECT_TRUE(layer.enabled);
            for (const Effect& effect : layer.effects)
                EXPECT_TRUE(effect.enabled);
        }

        CVideoFilterParameter record;
        ASSERT_TRUE(record.Unpack(entry->data, entry->size));
        // The record reports V101 even for V100 packages, so repacking upgrades them.
        EXPECT_EQ(record.version, V101);
        EXPECT_EQ(record.GetPackedSize(), p.size);
        std::vector<std::uint8_t> again(record.GetPackedSize());
        ASSERT_TRUE(record.Pack(again.data(), again.size()));
        const Package repacked = ReadPackage(again.data(), again.size());
        ASSERT_TRUE(repacked.ok);
        EXPECT_EQ(repacked.version, V101);
        // Move comes back in its float layout with the same values.
        EXPECT_EQ(repacked.layers, original.layers);
        // Only V101 packages must come back byte for byte; V100 ones change layout on repack,
        // though their layers compare equal.
        if (p.version == V101) {
            EXPECT_EQ(again, std::vector<std::uint8_t>(entry->data, entry->data + entry->size));
        }
    }
    // The errors the fixture collects across all presets must be none.
    EXPECT_THAT(Errors(), IsEmpty());
}

// Static values of every parameter of one effect in packing order; NaN marks a keyed one.
struct SStaticCase {
    // Preset id and the indices of the layer and of the effect within it.
    std::int32_t preset;
    std::size_t layer, effect;
    std::vector<double> values;
};

TEST_F(PresetPackage, StaticValuesAreTheDescribedOnesOrTheCatalogueDefaults) {
    // NaN never equals itself, so std::isnan, not comparison, marks a keyed parameter.
    constexpr double K = std::numeric_limits<double>::quiet_NaN();
    const SStaticCase cases[] = {
        // Trail: Specify RGB, R, G, B, Opacity, Length X, Length Y, Speed, Density, Size X, Y.
        {39, 0, 0, {1, 255, 127, 40, 50, 80, -80, 4, 60, 10, 2}},
        {40, 0, 0, {1, 0, 255, 255, 50, 120, 100, 6, 15, 2, 2}},
        // Mask: Position X, Position Y, Inverse, Edge Blur, Size X, Size Y, Rotate.
        {12, 0, 1, {K, 0, 1, 80, 10, 200, -45}},
        {13, 0, 1, {0, 0, 1, 80, 10, 200, K}},
        {14, 0, 1, {K, 0, 0, 30, 100, 100, 0}},
        // Shine: Threshold, Radius, R, G, B, Brightness.
        {12, 0, 0, {0, 20, 128, 128, 128, 60}},
        {27, 0, 0, {50, 20, 128, 128, 128, K}},
        {33, 0, 1, {50, 20, 128, 128, 128, 80}},
        // 3D Rotate: CenterX, CenterY, X, Y, Z, ViewPoint.
        {5, 0, 3, {960, 250, 0, 0, K, 50}},
        {6, 0, 3, {-960, 250, 0, 0, K, 50}},
        {24, 0, 0, {0, 0, 0, 0, K, 100}},
        {25, 0, 0, {0, 250, 0, 0, K, 100}},
        {29, 1, 1, {0, 250, 0, 0, K, 50}},
        // Blur: X, Y.
        {1, 0, 1, {K, 0}},
        {8, 0, 1, {0, K}},
        // Move (integer layout in these packages): X, Y.
        {29, 0, 0, {0, -250}},
        {8, 0, 0, {0, K}},
        // Wave: Amplitude, Wave Length, Phase, Gradient, Gradient Center.
        {16, 0, 0, {K, 100, K, K, 80}},
        {18, 0, 0, {25, 100, K, 0, 50}},
        {19, 0, 2, {2, 30, K, 0, 50}},
        // After Image and Motion Blur: Blur Opacity.
        {3, 0, 1, {95}},
        {9, 3, 1, {50}},
        {43, 0, 2, {50}},
        {46, 0, 1, {60}},
        {31, 0, 2, {90}},
    };
    for (const SStaticCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "preset " << c.preset << " layer " << c.layer << " effect " << c.effect);
        const Package pkg = ReadEntry(c.preset);
        ASSERT_TRUE(pkg.ok);
        ASSERT_LT(c.layer, pkg.layers.size());
        ASSERT_LT(c.effect, pkg.layers[c.layer].effects.size());
        const std::vector<Param>& params = pkg.layers[c.layer].effects[c.effect].params;
        // The parameter count must match, so an effect that gains or loses a parameter fails here.
        ASSERT_EQ(params.size(), c.values.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            // A parameter is keyed exactly when it has keys; its static value is compared exactly
            // as a double only when it is unkeyed.
            EXPECT_EQ(params[i].keyed, std::isnan(c.values[i])) << "parameter " << i;
            EXPECT_EQ(params[i].keys.empty(), !params[i].keyed) << "parameter " << i;
            if (!std::isnan(c.values[i])) {
                EXPECT_EQ(params[i].value, c.values[i]) << "parameter " << i;
            }
        }
    }
}

// Keys of one parameter as the description writes them: "frame(exact):value" + B or L, the
// exact position printed with as many decimals as shown.
struct SKeysCase {
    std::int32_t preset;
    // param indexes into the effect's parameters; decimals is the precision of the exact position.
    std::size_t layer, effect, param;
    int decimals;
    const char* keys;
};

// Each key prints as frame:value, with B for a nonzero interpolation and L otherwise. The exact
// position appears in parentheses only when it is nonzero and differs from the integer frame. The
// integer frame is printed as stored, so preset 47 shows frame 6 with exact position 4.674782.
std::string Describe(const Param& param, int decimals) {
    std::string out;
    for (const Key& k : param.keys) {
        // snprintf cuts a longer key text at 95 characters instead of writing past the buffer.
        char text[96];
        // An exactFrame of 0 counts as absent, even at a nonzero frame. A position that differs by
        // less than the printed precision still prints, as 18(18.000000) in preset 46.
        if (k.exactFrame != 0.0 && k.exactFrame != k.frame)
            std::snprintf(text, sizeof text, "%d(%.*f):%g%c ", k.frame, decimals, k.exactFrame,
                          k.value, k.interpolation ? 'B' : 'L');
        else
            std::snprintf(text, sizeof text, "%d:%g%c ", k.frame, k.value,
                          k.interpolation ? 'B' : 'L');
        out += text;
    }
    // Drops the trailing space; no keys gives an empty string.
    if (!out.empty())
        out.pop_back();
    return out;
}

TEST_F(PresetPackage, KeysAreStoredInTheDescribedOrderWithTheirUnroundedPositions) {
    // The cases with 0 decimals carry only integer positions, and negative frames such as those of
    // preset 31 keep their sign.
    const SKeysCase cases[] = {
        {1, 0, 0, 0, 0, "0:-3000B 6:200B 9:0L"},
        {3, 0, 0, 0, 5, "0:-3000L 6(6.04054):-100L 149(149.00001):0L"},
        {4, 0, 0, 0, 5, "0:3000L 6(6.04054):100L 149(149.00001):0L"},
        {5, 0, 3, 4, 0, "0:0L 8:0L 9:2L 11:-2L 13:2L 15:-1L 17:1L 19:0L"},
        {9, 1, 0, 1, 6, "0:1000L 10(10.000001):0L"},
        {9, 3, 0, 0, 6, "0:1000L 10(10.000001):0L"},
        {12, 0, 1, 0, 6, "0:-2000L 30(30.681818):2000L"},
        {31, 0, 0, 5, 0, "-5:60L -2:60L 0:60L 28:0L"},
        {33, 0, 2, 0, 0, "0:0L 6:0L 7:50L 11:50B 21:0L"},
        {36, 0, 1, 3, 6,
         "5(5.882353):0L 8(8.235294):-30L 10(10.588236):30L 12(12.941177):-30L "
         "15(15.294118):30L 17(17.647059):-30L 20(20.000001):0L"},
        {37, 0, 1, 1, 0, "10:100L"},
        {46, 0, 0, 1, 6,
         "0:200B 4(4.846154):50B 9(9.692308):150B 14(14.538462):80B 18(18.000000):100B"},
        {47, 0, 0, 0, 6,
         "0:0B 6(4.674782):150B 11(10.226086):75B 14(13.147825):110B 16(14.608695):100B"},
    };
    for (const SKeysCase& c : cases) {
        SCOPED_TRACE(c.preset);
        const Package pkg = ReadEntry(c.preset);
        ASSERT_TRUE(pkg.ok);
        EXPECT_EQ(Describe(pkg.layers[c.layer].effects[c.effect].params[c.param], c.decimals),
                  c.keys);
    }
}
} // namespace
