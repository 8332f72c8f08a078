/*
 * Resolves the preset given on the command line to a table id. Digits are read as an id, and other
 * text goes first through the table's exact name lookup, then through a case-insensitive scan of
 * the English and Japanese names. An id only counts when it belongs to an entry that is not a
 * category and carries package data. On failure the message suggests the nearest English names,
 * but only when the text was not a number.
 */
#include "PresetLookup.h"

#include "NearestNames.h"

#include "model/PresetTable.h"

#include <cctype>
#include <vector>

namespace vmfx {
namespace {
bool IsPreset(std::int32_t id) {
    const SPresetEntry* entry = GetPresetInfo(id);
    // Categories and entries without package data are not presets, so neither can be rendered or
    // saved.
    return entry && !entry->isCategory && entry->data;
}

bool SameIgnoringCase(const std::string& a, const char* b) {
    // A null name is treated as empty, so it can only equal empty text.
    const std::string other = b ? b : "";
    if (a.size() != other.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}
} // namespace

bool FindPreset(const std::string& text, std::int32_t& id, std::string& error) {
    // The nine-digit limit keeps std::stoi from throwing on overflow.
    const bool number = !text.empty() && text.size() <= 9 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    id = number ? std::stoi(text) : PresetIdByName(text.c_str());
    std::vector<std::string> names;
    // The scan only runs when the exact lookup found nothing (a negative id). Later matches
    // overwrite earlier ones, so the highest matching id wins.
    for (std::int32_t i = 0; !number && id < 0 && i < kPresetTableEnd; ++i)
        if (IsPreset(i) && (SameIgnoringCase(text, GetPresetInfo(i)->nameEnglish) ||
                            SameIgnoringCase(text, GetPresetInfo(i)->nameJapanese)))
            id = i;
    // This also rejects a numeric id that names a category.
    if (IsPreset(id))
        return true;
    for (std::int32_t i = 0; i < kPresetTableEnd; ++i)
        if (IsPreset(i))
            names.push_back(GetPresetInfo(i)->nameEnglish);
    error = "unknown preset \"" + text + "\" (see vmfx presets)" +
            (number ? "" : DidYouMean(text, names));
    return false;
}
} // namespace vmfx
