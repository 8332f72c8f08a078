/*
 * Exports a frame range in three stages. First it checks the spec and prepares a folder. Then it
 * renders each frame through its own FrameRenderer from a freshly opened clip and writes it as
 * PNG. When a video is asked for, vmfx's encoder finally reads those PNG files back through a
 * printf-style pattern. The cancel flag is checked before each frame and again before encoding,
 * and the encoder gets it too.
 */
#include "FrameExport.h"

#include "FrameRenderer.h"
#include "VideoEncode.h"

#include "hostkit/Png.h"

#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace studio {
std::string ExportFramePath(const std::string& folder, std::int32_t frame) {
    char name[32];
    // Four digits at least: frame 7 gives frame_0007.png and frame 12345 gives frame_12345.png;
    // the encoder's pattern below uses the same format.
    std::snprintf(name, sizeof name, "frame_%04d.png", frame);
    return (fs::path(folder) / name).string();
}

ExportOutcome ExportRange(IHvxPlugInVideoFilter* filter, const ExportSpec& spec,
                          const std::atomic<bool>& cancel,
                          const std::function<void(std::int32_t, std::int32_t)>& progress,
                          std::string& error) {
    if (spec.last < spec.first || spec.first < 0) {
        error = "The last frame comes before the first.";
        return ExportOutcome::Failed;
    }
    if (const std::string problem = spec.project.Check(); !problem.empty()) {
        error = problem;
        return ExportOutcome::Failed;
    }
    std::unique_ptr<QTemporaryDir> scratch;
    std::string folder = spec.folder;
    // With no folder given, frames go into a QTemporaryDir, which is deleted with scratch when the
    // function returns, after encoding.
    if (folder.empty()) {
        scratch = std::make_unique<QTemporaryDir>();
        if (!scratch->isValid()) {
            error = "Cannot make a temporary folder for the frames.";
            return ExportOutcome::Failed;
        }
        folder = scratch->path().toStdString();
    }
    std::error_code ec;
    // The creation error is ignored; whether the path is a directory afterwards decides.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        error = "Cannot create the folder " + folder + ".";
        return ExportOutcome::Failed;
    }
    auto clip = std::make_shared<ClipSource>();
    // The clip is opened afresh at the project's frame size, and its error message is passed on
    // unchanged.
    if (!clip->Open(spec.clipKind, spec.clipPath, spec.project.width, spec.project.height, error))
        return ExportOutcome::Failed;

    // With first 10 and last 19, total is 10 and progress reports 1 of 10 up to 10 of 10.
    const std::int32_t total = spec.last - spec.first + 1;
    FrameRenderer renderer;
    hostkit::RgbaImage image;
    for (std::int32_t frame = spec.first; frame <= spec.last; ++frame) {
        if (cancel)
            return ExportOutcome::Cancelled;
        if (!renderer.Render(filter, spec.project, clip, frame, image, error) ||
            !hostkit::WritePng(ExportFramePath(folder, frame), image, error))
            return ExportOutcome::Failed;
        if (progress)
            progress(frame - spec.first + 1, total);
    }
    // The render job ends before encoding starts.
    renderer.End();
    if (spec.video.empty())
        return ExportOutcome::Done;
    if (cancel)
        return ExportOutcome::Cancelled;
    const std::string pattern = (fs::path(folder) / "frame_%04d.png").string();
    vmfx::VideoRequest video;
    video.framePattern = pattern;
    video.firstFrame = spec.first;
    video.frameCount = total;
    video.rateNumerator = spec.project.Rate().numerator;
    video.rateDenominator = spec.project.Rate().denominator;
    // videoType 0 and 1 select the two interlaced field orders; any other value is sent as
    // progressive.
    video.videoType = spec.project.videoType == 0   ? "interlaced-even"
                      : spec.project.videoType == 1 ? "interlaced-odd"
                                                    : "progressive";
    video.output = spec.video;
    video.progress = vmfx::ProgressStyle::kNone;
    // Any other encoder result counts as Failed, with error as the encoder set it.
    switch (vmfx::EncodeVideo(video, cancel, error)) {
    case vmfx::EncodeResult::kDone:
        return ExportOutcome::Done;
    case vmfx::EncodeResult::kInterrupted:
        return ExportOutcome::Cancelled;
    default:
        return ExportOutcome::Failed;
    }
}
} // namespace studio
