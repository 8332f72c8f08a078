/*
 * Holds the built-in preset table as constant rows. On first use it builds each preset's package
 * from its content, checks it against the size its row expects and publishes it through
 * SPresetEntry records. Every lookup goes through Entries(), which creates one static
 * CPresetStore; entries point into packages owned by that store, so they stay valid for the
 * process. Searches walk the table from the start and stop at the row whose id is kPresetTableEnd.
 * A heading's presets are simply the rows after it, so grouping depends on row order alone.
 */
#include "model/PresetTable.h"

#include "log/Log.h"
#include "model/FormatVersion.h"
#include "model/PresetContent.h"
#include "model/PresetPackage.h"
#include "platform/UiLanguage.h"

#include <array>
#include <cstring>
#include <vector>

namespace {
// One row of the table as the presets were made: the package's size and version word are
// what the content must pack to.
struct SPresetRow {
    std::int32_t id;
    bool isCategory;
    const char* nameEnglish;
    const char* nameJapanese;
    std::int32_t thumbnail;
    std::uint64_t size;
    std::uint32_t version;
};

constexpr std::uint32_t V100 = kFormatVersion100;
constexpr std::uint32_t V101 = kFormatVersion101;

// Each row's id equals its position. Category rows and the end row carry size 0 and version 0 and
// never get a package. Trail 1 and Trail 2 are the only presets packed with V101.
constexpr SPresetRow kRows[] = {
    {0, true, "Frame in", "フレームイン", 0, 0, 0},
    {1, false, "Frame in from left", "左からフレームイン", 12044, 210, V100},
    {2, false, "Frame in from right", "右からフレームイン", 12054, 210, V100},
    {3, false, "Frame in from left + After image", "左からフレームイン＋残像", 12044, 135, V100},
    {4, false, "Frame in from right + After image", "右からフレームイン＋残像", 12054, 135, V100},
    {5, false, "Frame in from left + Brake", "左からフレームイン＋ブレーキ", 12044, 457, V100},
    {6, false, "Frame in from right + Brake", "右からフレームイン＋ブレーキ", 12054, 457, V100},
    {7, false, "Frame in from left and right", "左右からフレームイン", 12047, 408, V100},
    {8, false, "Frame in from bottom", "下からフレームイン", 12055, 210, V100},
    {9, false, "Frame in from four directions", "4 方向からフレームイン", 12051, 584, V100},
    {10, false, "Frame in from bottom + After image", "下からフレームイン＋残像", 12055, 330, V100},
    {11, true, "Glow", "グロー", 0, 0, 0},
    {12, false, "Glow 1", "グロー 1", 12043, 251, V100},
    {13, false, "Glow 2", "グロー 2", 12043, 251, V100},
    {14, false, "Wipe + Glow", "ワイプ＋グロー", 12043, 305, V100},
    {15, true, "Wave", "ウェーブ", 0, 0, 0},
    {16, false, "FadeIn + Wave 1", "フェード＋ウェーブ 1", 12049, 274, V100},
    {17, false, "FadeIn + Wave 2", "フェード＋ウェーブ 2", 12049, 247, V100},
    {18, false, "Wave", "ウェーブ", 12049, 132, V100},
    {19, false, "Glow + Wave", "グロー＋ウェーブ", 12049, 321, V100},
    {20, true, "Rotate", "回転", 0, 0, 0},
    {21, false, "Frame in from left + Rotate", "左からフレームイン＋回転", 12044, 322, V100},
    {22, false, "Frame in from bottom + Rotate 1", "下からフレームイン＋回転 1", 12055, 242, V100},
    {23, false, "Frame in from bottom + Rotate 2", "下からフレームイン＋回転 2", 12055, 262, V100},
    {24, false, "Z-axis Rotate + After Image 1", "Z 軸回転＋残像 1", 12059, 404, V100},
    {25, false, "Z-axis Rotate + After Image 2", "Z 軸回転＋残像 2", 12059, 364, V100},
    {26, false, "Rotate + Expand", "回転＋拡大", 12056, 517, V100},
    {27, false, "X-axis Rotate + Glow", "X 軸回転＋グロー", 12053, 334, V100},
    {28, false, "Y-axis Rotate + Glow", "Y 軸回転＋グロー", 12052, 347, V100},
    {29, false, "Reduce + Rotate + After image", "縮小＋回転＋残像", 12059, 542, V100},
    {30, true, "Resize", "リサイズ", 0, 0, 0},
    {31, false, "Reduce + Glow", "縮小＋グロー", 12057, 322, V100},
    {32, false, "Expand + Glow", "拡大＋グロー", 12056, 302, V100},
    {33, false, "Expand + Glow + After image", "拡大＋グロー＋残像", 12056, 547, V100},
    {34, false, "After image + Glow + Reduction", "残像＋グロー＋縮小", 12057, 302, V100},
    {35, false, "Expand + Rotate", "拡大＋回転", 12056, 282, V100},
    {36, false, "Shake + Expand", "シェイク＋拡大", 12056, 360, V100},
    {37, false, "Reduce + Blur", "縮小＋ブラー", 12057, 208, V100},
    {38, true, "Trail", "トレイル", 0, 0, 0},
    {39, false, "Trail 1", "トレイル1", 12048, 170, V101},
    {40, false, "Trail 2", "トレイル2", 12048, 170, V101},
    {41, true, "Transform", "トランスフォーム", 0, 0, 0},
    {42, false, "After image + Transform 1", "残像＋トランスフォーム 1", 12058, 290, V100},
    {43, false, "After image + Transform 2", "残像＋トランスフォーム 2", 12058, 270, V100},
    {44, true, "Others", "その他", 0, 0, 0},
    {45, false, "FadeIn + Blur", "フェード＋ブラー", 12060, 93, V100},
    {46, false, "Bound 1", "バウンド 1", 12056, 275, V100},
    {47, false, "Bound 2", "バウンド 2", 12056, 153, V100},
    {48, false, "Bound 3", "バウンド 3", 12056, 275, V100},
    {49, false, "Shake", "シェイク", 12060, 1293, V100},
    {kPresetTableEnd, false, "", "", 0, 0, 0},
};
// 51 rows: 8 headings, 42 presets and the end marker; both arrays in the store are sized by it.
constexpr std::size_t kEntryCount = std::size(kRows);

// The table with its packages, made once on first use and never changed afterwards.
class CPresetStore {
public:
    CPresetStore() {
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            const SPresetRow& row = kRows[i];
            // Every entry starts with no data and size 0, and only a preset whose package passes
            // the checks below gets them filled in. A failed preset therefore stays listed, with
            // its names and thumbnail but no package.
            entries_[i] = {row.id,          row.isCategory ? 1 : 0, nullptr,      0,
                           row.nameEnglish, row.nameJapanese,       row.thumbnail};
            if (row.isCategory || row.id == kPresetTableEnd)
                continue;
            SLayerList layers;
            if (!BuildPresetLayers(row.id, layers)) {
                LogWrite1(row.id, "Build @Preset:Table NG", "E", __LINE__);
                continue;
            }
            // The row's version decides the Move layout; the layer list is moved in and consumed
            // by the packer.
            packages_[i] = PackPresetPackage(std::move(layers), row.version);
            // A package that does not match its row is left out rather than handed on.
            if (packages_[i].size() != row.size) {
                LogWrite2(row.id, static_cast<std::int32_t>(packages_[i].size()),
                          "Size @Preset:Table NG", "E", __LINE__);
                // The entry's data stays null, which GetPreset reports as an error for that id.
                packages_[i].clear();
                continue;
            }
            // The pointer stays valid because packages_ is not touched again after the constructor
            // and the store lives until static destruction at exit.
            entries_[i].data = packages_[i].data();
            entries_[i].size = packages_[i].size();
        }
    }

    const std::array<SPresetEntry, kEntryCount>& Entries() const { return entries_; }

private:
    std::array<SPresetEntry, kEntryCount> entries_{};
    std::array<std::vector<std::uint8_t>, kEntryCount> packages_;
};

const std::array<SPresetEntry, kEntryCount>& Entries() {
    // A function-local static: it is built on the first call from any lookup, and C++ guarantees a
    // single initialisation even when first calls race. All 42 packages are built and checked at
    // that moment.
    static const CPresetStore store;
    return store.Entries();
}

// Position of the entry with this id in the table, or -1.
std::ptrdiff_t IndexOf(std::int32_t id) {
    const auto& entries = Entries();
    // The loop stops at the end marker, so kPresetTableEnd itself is never found and gives -1; the
    // marker row also keeps every search inside the array.
    for (std::size_t i = 0; entries[i].id != kPresetTableEnd; ++i)
        if (entries[i].id == id)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}
} // namespace

const SPresetEntry* GetPresetInfo(std::int32_t id) {
    const std::ptrdiff_t i = IndexOf(id);
    return i < 0 ? nullptr : &Entries()[static_cast<std::size_t>(i)];
}

const char* PresetName(std::int32_t id) {
    const SPresetEntry* entry = GetPresetInfo(id);
    if (!entry)
        return "";
    return platform::IsJapaneseUi() ? entry->nameJapanese : entry->nameEnglish;
}

std::int32_t PresetThumbnail(std::int32_t id) {
    const SPresetEntry* entry = GetPresetInfo(id);
    return entry && !entry->isCategory ? entry->thumbnail : 0;
}

std::span<const SPresetEntry> PresetsOfCategory(std::int32_t id) {
    const std::ptrdiff_t i = IndexOf(id);
    if (i < 0)
        return {};
    const auto& entries = Entries();
    // Example: id 11 (Glow) gives entries 12 to 14, because the scan stops at 15, the next
    // heading. A preset id gives the presets after it in its category, and the last preset before
    // a heading or the end gives an empty span.
    const std::size_t first = static_cast<std::size_t>(i) + 1;
    std::size_t end = first;
    while (entries[end].id != kPresetTableEnd && !entries[end].isCategory)
        ++end;
    return {entries.data() + first, end - first};
}

std::int32_t PresetPositionInCategory(std::int32_t id) {
    const std::ptrdiff_t i = IndexOf(id);
    if (i < 0)
        return 0;
    const auto& entries = Entries();
    std::int32_t position = 0;
    // Counts the presets between this one and its heading. For id 14, entries 13 and 12 are
    // presets and 11 is a heading, giving 2; for id 12 the heading is met at once, giving 0.
    for (std::ptrdiff_t k = i - 1; k >= 0 && !entries[static_cast<std::size_t>(k)].isCategory; --k)
        ++position;
    // For a heading, the scan would count the presets of the previous category, so it is forced to
    // 0.
    return entries[static_cast<std::size_t>(i)].isCategory ? 0 : position;
}

std::int32_t PresetIdByName(const char* name) {
    if (!name)
        return -1;
    for (const SPresetEntry& entry : Entries()) {
        if (entry.id == kPresetTableEnd)
            break;
        // Headings are skipped so a shared name resolves to the preset: "Wave" is both heading 15
        // and preset 18 and gives 18. The comparison is an exact byte match on the UTF-8 text, and
        // the first match in table order wins.
        if (entry.isCategory)
            continue;
        if (std::strcmp(entry.nameEnglish, name) == 0 || std::strcmp(entry.nameJapanese, name) == 0)
            return entry.id;
    }
    return -1;
}
