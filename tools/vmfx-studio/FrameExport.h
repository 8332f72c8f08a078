#pragma once
// Exports a frame range of the effect on the clip: PNG files named as vmfx names them
// (frame_0000.png ...), written from the same rendered pixels through the same PNG writer, or
// a video encoded from such frames with ffmpeg. Runs on any one thread; the cancel flag is
// read between frames.
#include "ClipSource.h"
#include "ProjectSettings.h"

#include "abi/IHvxPlugInVideoFilter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace studio {
struct ExportSpec {
    ProjectSettings project;
    ClipSource::Kind clipKind = ClipSource::Kind::SampleTitle;
    std::string clipPath;
    std::int32_t first = 0;
    std::int32_t last = 0;
    // PNG frames go into this folder; for a video, a temporary folder is used when empty.
    std::string folder;
    // Video file to encode; empty for PNG frames only.
    std::string video;
};

// "folder/frame_0007.png".
std::string ExportFramePath(const std::string& folder, std::int32_t frame);

enum class ExportOutcome { Done, Cancelled, Failed };

// Renders first..last in order on a render job of its own. progress(done, total) is called
// after each frame and once more (total, total) before encoding. On Cancelled or Failed the
// frames already written stay; error says why it failed.
ExportOutcome ExportRange(IHvxPlugInVideoFilter* filter, const ExportSpec& spec,
                          const std::atomic<bool>& cancel,
                          const std::function<void(std::int32_t, std::int32_t)>& progress,
                          std::string& error);
} // namespace studio
