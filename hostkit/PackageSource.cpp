/*
 * Turns a user's choice into package bytes. The choice is either a file, converted when it holds
 * animation JSON, or a built-in preset found by id or by name. ApplySafeColor then edits the
 * result in place to switch Safe Color on.
 */
#include "hostkit/PackageSource.h"

#include "hostkit/AnimationJson.h"
#include "hostkit/PackageFile.h"
#include "model/PresetTable.h"
#include "model/VideoFilterParameter.h"

#include <charconv>

namespace hostkit {
std::int32_t PresetIdFromText(const std::string& text) {
    std::int32_t id = -1;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, id);
    // Text such as "12" parses whole and stays 12; "12a" leaves characters over and "Wave" does
    // not parse, so the name lookup decides instead.
    if (error != std::errc() || stop != end)
        id = PresetIdByName(text.c_str());
    const SPresetEntry* entry = GetPresetInfo(id);
    // Whatever id came out, only an entry that exists, is not a category and carries data is
    // accepted.
    return entry && !entry->isCategory && entry->data ? id : -1;
}

bool LoadPackage(const std::string& preset, const std::string& file,
                 std::vector<std::uint8_t>& bytes, std::string& label, std::string& error) {
    if (!file.empty()) {
        if (!ReadPackageFile(file, bytes, error))
            return false;
        // An animation written as text becomes the package it describes.
        if (IsAnimationJson(file, bytes)) {
            std::vector<std::uint8_t> packed;
            if (!PackageFromJson(std::string(bytes.begin(), bytes.end()), packed, error)) {
                error = file + ": " + error;
                return false;
            }
            bytes = std::move(packed);
        }
        label = file;
        return true;
    }
    const std::int32_t id = PresetIdFromText(preset);
    if (id < 0) {
        error = "unknown preset \"" + preset + "\"";
        return false;
    }
    const SPresetEntry* entry = GetPresetInfo(id);
    // The preset's data is copied, so later edits such as ApplySafeColor never touch the table.
    bytes.assign(entry->data, entry->data + entry->size);
    label = "preset " + std::to_string(id) + " \"" + PresetName(id) + "\"";
    return true;
}

bool ApplySafeColor(std::vector<std::uint8_t>& bytes) {
    CVideoFilterParameter record;
    if (!record.Unpack(bytes.data(), bytes.size()))
        return false;
    record.safeColor = 1;
    std::vector<std::uint8_t> packed(record.GetPackedSize());
    if (!record.Pack(packed.data(), packed.size()))
        return false;
    // bytes changes only after both Unpack and Pack succeed, and it takes the packed size, which
    // may differ from the input length.
    bytes = std::move(packed);
    return true;
}
} // namespace hostkit
