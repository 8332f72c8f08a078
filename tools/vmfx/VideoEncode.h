#pragma once
#include <string>

namespace vmfx {
// True when an ffmpeg program is on PATH.
bool HaveFfmpeg();
// Encodes a PNG sequence (printf pattern) into a video file with ffmpeg, keeping alpha where
// the container allows it. The arguments go to ffmpeg directly, never through a shell.
bool EncodeVideo(const std::string& framePattern, int firstFrame, int rateNumerator,
                 int rateDenominator, const std::string& output, std::string& error);
} // namespace vmfx
