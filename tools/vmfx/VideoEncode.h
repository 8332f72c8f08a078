#pragma once
#include "Progress.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vmfx {
// True when an ffmpeg program is on PATH.
bool HaveFfmpeg();
// True for the containers vmfx writes with alpha: .mov, .webm and .mkv.
bool VideoKeepsAlpha(const std::string& output);

struct VideoRequest {
    std::string framePattern; // printf pattern of the PNG frames
    std::int64_t firstFrame = 0;
    std::int64_t frameCount = 0;
    std::int32_t rateNumerator = 30;
    std::int32_t rateDenominator = 1;
    // "progressive", "interlaced-even" (top field first) or "interlaced-odd".
    std::string videoType = "progressive";
    std::string output;
    ProgressStyle progress = ProgressStyle::kAuto;
};

enum class EncodeResult { kDone, kFailed, kInterrupted };

// Encodes exactly the request's frames with ffmpeg, interlaced renders as interlaced with
// their field order. The video is written under a temporary name beside the output and
// renamed when complete; a failure or stop (checked while ffmpeg runs) removes it. The
// arguments go to ffmpeg directly, never through a shell.
EncodeResult EncodeVideo(const VideoRequest& request, const std::atomic<bool>& stop,
                         std::string& error);
} // namespace vmfx
