/*
 * Implements the package subcommands. show and export load a package or its JSON form through
 * LoadRecord, then print it or write it as JSON. save writes a built-in preset's bytes. import
 * turns JSON into package bytes. check unpacks the file with the log redirected and explains a
 * failure from the lines it logged. Each command prints errors to stderr and returns 0 on success
 * and 1 on failure.
 */
#include "PackageCommand.h"

#include "hostkit/AnimationJson.h"

#include "PresetLookup.h"

#include "hostkit/PackageFile.h"

#include "log/Log.h"
#include "model/EffectCatalogue.h"
#include "model/PresetTable.h"
#include "model/VideoFilterParameter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace vmfx {
namespace {
const char* InterpolationName(std::int32_t code) {
    // Any other code prints "?" rather than stopping the listing.
    switch (code) {
    case kInterpolationLinear:
        return "Linear";
    case kInterpolationBezier:
        return "Bezier";
    default:
        return "?";
    }
}

template <class Param> void PrintValue(const Param& p, const char* format) {
    // A value equal to its type's unset marker prints as "unset" instead of a number.
    if (p.value == UnsetValue<typename Param::Value>())
        std::printf("unset");
    else
        std::printf(format, p.value);
}

template <class Param> void PrintKeys(const Param& p, const char* format) {
    std::printf("  keys:");
    for (const auto& key : p.keys) {
        // Each key shows its whole frame, its exact fractional frame, its value and its
        // interpolation.
        std::printf(" [%d (%.6f) ", key.frame, key.exactFrame);
        std::printf(format, key.value);
        std::printf(" %s]", InterpolationName(key.interpolation));
    }
}

void PrintEffect(CEffect& effect, std::size_t index) {
    std::printf("    Effect %zu: %s (id %d)%s\n", index + 1, EffectName(effect.effectId),
                effect.effectId, effect.enabled ? "" : " [disabled]");
    SParamMembers rows;
    effect.GetRows(rows);
    // An int row prints with %d and any other row as a float with three decimals; keys are listed
    // only for keyed parameters.
    for (const SParamMember& m : rows.All()) {
        std::printf("      %-24s ", m.definition->Label());
        if (m.intParam) {
            PrintValue(*m.intParam, "%d");
            if (m.intParam->keyed)
                PrintKeys(*m.intParam, "%d");
        } else {
            PrintValue(*m.floatParam, "%.3f");
            if (m.floatParam->keyed)
                PrintKeys(*m.floatParam, "%.3f");
        }
        std::printf("\n");
    }
}

bool LoadRecord(const std::string& path, CVideoFilterParameter& record, std::size_t& size,
                std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!hostkit::ReadPackageFile(path, bytes, error))
        return false;
    // size is the file's byte count, whichever of the two forms the file holds.
    size = bytes.size();
    if (hostkit::IsAnimationJson(path, bytes)) {
        if (hostkit::RecordFromJson(std::string(bytes.begin(), bytes.end()), record, error))
            return true;
        error = path + ": " + error;
        return false;
    }
    if (!record.Unpack(bytes.data(), bytes.size())) {
        // Only the binary path points the user at package check, which can say why an unpack
        // failed.
        error = path + ": damaged package (see vmfx package check)";
        return false;
    }
    return true;
}

// Runs a read with the log pointed at a private folder, so its lines can be shown.
std::vector<std::string> ReadWithLogCaptured(const std::vector<std::uint8_t>& bytes, bool& ok) {
    const char* previous = std::getenv("TMPDIR");
    // The old value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    char folderTemplate[] = "/tmp/vmfx-check-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    // When no private folder can be made, the read still runs, but no lines are collected and
    // TMPDIR is left alone.
    if (folder)
        setenv("TMPDIR", folder, 1);

    CVideoFilterParameter record;
    ok = record.Unpack(bytes.data(), bytes.size());

    std::vector<std::string> lines;
    if (folder) {
        // The log file is looked up after the switch and the folder is new, so every line read
        // here comes from this one unpack.
        std::ifstream in(LogFilePath(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            // A trailing carriage return is dropped so that printed lines carry none.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.find(" I 211 ") == std::string::npos) // not the device line
                lines.push_back(line);
        }
        // TMPDIR is restored, or removed if it was unset before, and the folder is deleted before
        // returning.
        if (previous)
            setenv("TMPDIR", saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    return lines;
}
// One sentence on why a read failed, from the package's header and the read's log lines.
std::string DamageOf(const std::vector<std::uint8_t>& bytes,
                     const std::vector<std::string>& lines) {
    const auto logged = [&](const char* text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    // Checks run from the most basic fault to the least, and the first match decides the sentence.
    if (bytes.size() < CVideoFilterParameter::kPackedHeaderSize)
        return "it is too short to hold a package header (8 bytes)";
    if (logged("Version Mismatch")) {
        char text[96];
        // The first four header bytes are shown as one hex number, with bytes[3] as the most
        // significant.
        std::snprintf(text, sizeof text,
                      "its format version 0x%02X%02X%02X%02X is not one the plug-in reads",
                      bytes[3], bytes[2], bytes[1], bytes[0]);
        return text;
    }
    // This is tested before the broader "@SLay:UnPck NG", which it contains, so an unknown effect
    // id is not reported as a short record.
    if (logged("GetInstance @SLay:UnPck NG"))
        return "a layer holds an effect id the plug-in does not know";
    if (logged("@SLay:UnPck NG") || logged("@SLL:UnPack NG") || logged("Peek"))
        return "a layer or effect record is cut short, or its stated size does not fit the file";
    if (logged("size 3 @VFPrm:UnPack NG"))
        return "bytes follow the last layer";
    return "its layers cannot be read";
}
} // namespace

int RunPackageShow(const std::string& path, bool json) {
    CVideoFilterParameter record;
    std::size_t size = 0;
    std::string error;
    if (!LoadRecord(path, record, size, error)) {
        std::fprintf(stderr, "vmfx: %s\n", error.c_str());
        return 1;
    }
    if (json) {
        std::fputs(hostkit::RecordToJson(record).c_str(), stdout);
        return 0;
    }
    // The text form is a header line, then each layer with its effects and their parameter rows,
    // then the last key frame.
    std::printf("Package %s: %zu bytes, version 0x%08X, Safe Color %s, %zu layer(s)\n",
                path.c_str(), size, record.version, record.safeColor ? "on" : "off",
                record.layers.Size());
    for (std::size_t i = 0; i < record.layers.Size(); ++i) {
        SLayer& layer = record.layers[i];
        std::printf("  Layer %zu%s: %zu effect(s)\n", i + 1, layer.enabled ? "" : " [disabled]",
                    layer.effects.size());
        for (std::size_t e = 0; e < layer.effects.size(); ++e)
            PrintEffect(*layer.effects[e], e);
    }
    std::printf("Last key frame: %d\n", record.layers.LastKeyFrame());
    return 0;
}

int RunPackageSave(const std::string& preset, const std::string& path, bool force) {
    std::int32_t presetId = -1;
    std::string error;
    if (!FindPreset(preset, presetId, error)) {
        std::fprintf(stderr, "vmfx: %s\n", error.c_str());
        return 1;
    }
    const SPresetEntry* entry = GetPresetInfo(presetId);
    // The preset's stored bytes are written unchanged, with force passed on to the writer.
    if (!hostkit::WritePackageFile(path, entry->data, static_cast<std::size_t>(entry->size), force,
                                   error)) {
        std::fprintf(stderr, "vmfx: %s\n", error.c_str());
        return 1;
    }
    std::printf("Wrote preset %d \"%s\" (%llu bytes) to %s\n", presetId, PresetName(presetId),
                static_cast<unsigned long long>(entry->size), path.c_str());
    return 0;
}

int RunPackageExport(const std::string& packagePath, const std::string& jsonPath, bool force) {
    CVideoFilterParameter record;
    std::size_t size = 0;
    std::string error;
    if (!LoadRecord(packagePath, record, size, error)) {
        std::fprintf(stderr, "vmfx: %s\n", error.c_str());
        return 1;
    }
    // The JSON text goes through the same package-file writer as binary output.
    const std::string text = hostkit::RecordToJson(record);
    if (!hostkit::WritePackageFile(jsonPath, reinterpret_cast<const std::uint8_t*>(text.data()),
                                   text.size(), force, error)) {
        std::fprintf(stderr, "vmfx: %s\n", error.c_str());
        return 1;
    }
    std::printf("Wrote %s (%zu layer(s)) to %s\n", packagePath.c_str(), record.layers.Size(),
                jsonPath.c_str());
    return 0;
}

int RunPackageImport(const std::string& jsonPath, const std::string& packagePath, bool force) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!hostkit::ReadPackageFile(jsonPath, bytes, error)) {
        std::fprintf(stderr, "vmfx: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::uint8_t> packed;
    // Parse errors are prefixed with the JSON path; read and write errors are printed as the
    // hostkit calls returned them.
    if (!hostkit::PackageFromJson(std::string(bytes.begin(), bytes.end()), packed, error)) {
        std::fprintf(stderr, "vmfx: %s: %s\n", jsonPath.c_str(), error.c_str());
        return 1;
    }
    if (!hostkit::WritePackageFile(packagePath, packed.data(), packed.size(), force, error)) {
        std::fprintf(stderr, "vmfx: %s\n", error.c_str());
        return 1;
    }
    std::printf("Wrote %s (%zu bytes) to %s\n", jsonPath.c_str(), packed.size(),
                packagePath.c_str());
    return 0;
}

int RunPackageCheck(const std::string& path, bool verbose) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!hostkit::ReadPackageFile(path, bytes, error)) {
        std::fprintf(stderr, "vmfx: %s\n", error.c_str());
        return 1;
    }
    bool ok = false;
    // Unlike show and export, the bytes go straight to Unpack with no JSON step.
    const std::vector<std::string> lines = ReadWithLogCaptured(bytes, ok);
    if (ok) {
        std::printf("%s: valid package (%zu bytes)\n", path.c_str(), bytes.size());
        return 0;
    }
    std::printf("%s: damaged package (%zu bytes): %s.\n", path.c_str(), bytes.size(),
                DamageOf(bytes, lines).c_str());
    // The exit code is 1 for any damaged package, whether or not verbose is set.
    if (!verbose) {
        std::printf("vmfx package check --verbose shows the lines the read logged.\n");
        return 1;
    }
    std::printf("The read logged:\n");
    // The log keeps the newest line first; show the read's steps in the order they failed.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        std::printf("  %s\n", it->c_str());
    return 1;
}
} // namespace vmfx
