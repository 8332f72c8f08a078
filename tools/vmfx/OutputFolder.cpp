/*
 * Names render outputs and finds them again. FramePath builds frame file names, and
 * ListRenderOutputs sorts a folder's regular files into frames, the contact sheet and atomic-write
 * leftovers, passing over everything else.
 */
#include "OutputFolder.h"

#include "hostkit/AtomicFile.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace vmfx {
namespace {
// "frame_" digits ".png", as FramePath writes them: at least four digits, no sign.
bool FrameNumberOf(const std::string& name, std::int64_t& number) {
    constexpr std::string_view prefix = "frame_", suffix = ".png";
    if (!name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() < 4 || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // "frame_01234.png" is refused because FramePath would have written "frame_1234.png"; a
    // three-digit name is already refused above.
    if (digits.size() > 4 && digits.front() == '0')
        return false; // FramePath pads to four digits only
    number = std::stoll(digits);
    return true;
}
} // namespace

std::string FramePath(const std::string& dir, std::int64_t frame) {
    char name[40];
    // Frame 7 becomes frame_0007.png, and 12345 stays frame_12345.png.
    std::snprintf(name, sizeof name, "frame_%04lld.png", static_cast<long long>(frame));
    return (fs::path(dir) / name).string();
}

RenderOutputs ListRenderOutputs(const std::string& dir) {
    RenderOutputs outputs;
    std::error_code ec;
    // An unreadable folder sets ec and yields no entries, so the result is empty. Entries come in
    // directory order, unsorted, and subfolders are not entered.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        std::int64_t number = 0;
        if (!entry.is_regular_file(ec))
            continue;
        if (FrameNumberOf(name, number))
            outputs.frames.push_back({number, entry.path().string()});
        else if (name == kContactSheetName)
            outputs.contactSheet = entry.path().string();
        else if (hostkit::IsAtomicTemporaryName(name))
            outputs.leftovers.push_back(entry.path().string());
    }
    return outputs;
}
} // namespace vmfx
