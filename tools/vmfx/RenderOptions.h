#pragma once
#include <cstdint>
#include <string>

namespace vmfx {
struct RenderOptions {
    std::string plugInPath;
    // Preset id or name, or a package file; the package file wins when both are given.
    std::string preset = "5";
    std::string packageFile;
    // PNG sequence pattern or folder; empty for the built-in sample title.
    std::string input;
    std::string outputDir = "out";
    std::int32_t firstFrame = 0;
    // -1: up to the record's last key plus a short hold, at least 30 frames.
    std::int32_t lastFrame = -1;
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::int32_t rateNumerator = 30;
    std::int32_t rateDenominator = 1;
    // "progressive", "interlaced-even" (even-row field first) or "interlaced-odd".
    std::string videoType = "progressive";
    std::int32_t aspectNumerator = 1;
    std::int32_t aspectDenominator = 1;
    // 1, 2, 4, 8 or 16.
    std::int32_t divisor = 1;
    bool safeColor = false;
    // Worker threads for the CPU path; 0 = all cores.
    std::int32_t threads = 0;
    bool force = false;
    // Video file written with ffmpeg after the PNG frames; empty for none.
    std::string video;
    // Contact sheet of every n-th frame; 0 for none.
    std::int32_t sheetStep = 5;
};

int RunRender(const RenderOptions& options);
} // namespace vmfx
