#pragma once
#include "Progress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vmfx {
struct RenderOptions {
    std::string plugInPath;
    // Preset id or name, or a package file; the package file wins when both are given.
    std::string preset = "5";
    std::string packageFile;
    // "LAYER.EFFECT.PARAM=VALUE" static values changed for this render only.
    std::vector<std::string> settings;
    // A damaged package renders with the default record instead of failing.
    bool allowDefaults = false;
    // PNG sequence pattern, folder or single PNG; empty for the built-in sample title.
    std::string input;
    // First picture number of a pattern; -1: 0, or 1 when there is no picture 0.
    std::int32_t startNumber = -1;
    std::string outputDir = "out";
    // Timeline frames; see RenderRange.h for the defaults.
    bool firstGiven = false;
    std::int64_t firstFrame = 0;
    bool lastGiven = false;
    std::int64_t lastFrame = 0;
    // 0 x 0: the input's size (1920 x 1080 for the sample title).
    std::int32_t width = 0;
    std::int32_t height = 0;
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
    ProgressStyle progress = ProgressStyle::kAuto;
    // Contact sheet of every n-th frame; 0 for none.
    std::int32_t sheetStep = 5;
};

// The exit code of an interrupted render (128 + SIGINT, as shells report it).
inline constexpr int kExitInterrupted = 130;

int RunRender(const RenderOptions& options);
} // namespace vmfx
