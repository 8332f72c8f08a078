#pragma once
// The files a render writes into its output folder, by vmfx's own names: "frame_0000.png"
// (four digits at least), "contact_sheet.png", and the temporary files of unfinished writes.
#include <cstdint>
#include <string>
#include <vector>

namespace vmfx {
inline constexpr const char* kContactSheetName = "contact_sheet.png";

std::string FramePath(const std::string& dir, std::int64_t frame);

struct RenderOutputs {
    struct Frame {
        std::int64_t number;
        std::string path;
    };
    std::vector<Frame> frames;
    std::string contactSheet;           // empty when there is none
    std::vector<std::string> leftovers; // temporary files of interrupted writes
};

// What the folder holds by those names; other files are not looked at.
RenderOutputs ListRenderOutputs(const std::string& dir);
} // namespace vmfx
