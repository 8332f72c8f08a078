/*
 * Keeps a render job, a converted source frame and a destination frame between calls, and rebuilds
 * each only when what it depends on changes. The source is rebuilt when the clip or picture index
 * changes, the job when the filter or project changes, and the destination when the frame size
 * changes. End drops the job and the instance, and the destructor calls it, so an open job ends
 * with the renderer.
 */
#include "FrameRenderer.h"

#include "hostkit/FrameConvert.h"

namespace studio {
FrameRenderer::~FrameRenderer() {
    End();
}

void FrameRenderer::End() {
    job_.reset(); // ends a job still open
    filter_ = {};
}

bool FrameRenderer::BeginJob(IHvxPlugInVideoFilter* filter, const ProjectSettings& project,
                             std::string& error) {
    // Any open job ends before a new one begins, so at most one job is open.
    End();
    auto info = hostkit::RenderInfo::Create(project.width, project.height, project.videoType);
    info->SetFrameRate(project.Rate().numerator, project.Rate().denominator);
    info->SetAspect(project.aspectNumerator, project.aspectDenominator);
    auto job = std::make_unique<hostkit::RenderJob>(filter, info);
    // On failure job_ stays empty and filter_ null after End, so the next Render tries to begin
    // again.
    if (Failed(job->Begin())) {
        error = "The plug-in could not begin rendering (RenderBegin failed).";
        return false;
    }
    job_ = std::move(job);
    filter_ = ComPtr<IHvxPlugInVideoFilter>(filter);
    project_ = project;
    return true;
}

bool FrameRenderer::Render(IHvxPlugInVideoFilter* filter, const ProjectSettings& project,
                           const std::shared_ptr<ClipSource>& clip, std::int32_t frame,
                           hostkit::RgbaImage& out, std::string& error) {
    if (!clip) {
        error = "No clip is open.";
        return false;
    }
    // The clip's picture, converted once for a still and once per picture for a sequence.
    const std::int32_t index = clip->IsStill() ? 0 : frame;
    if (clip != clip_ || index != sourceIndex_ || !source_) {
        // The cache is cleared before the read, so a failed read cannot leave an old source
        // matched to the new clip and index.
        source_ = {};
        clip_ = clip;
        sourceIndex_ = -1;
        if (!clip->Frame(index, picture_, error))
            return false;
        source_ = hostkit::FrameFromRgba(picture_, hostkit::AlphaMode::Straight);
        if (!source_) {
            error = "Out of memory for the clip's frame.";
            return false;
        }
        sourceIndex_ = index;
    }
    // With no filter, the clip's straight RGBA picture is returned as is and any open job ends.
    if (!filter) {
        End();
        out = picture_;
        return true;
    }
    // A project that compares unequal in any setting restarts the job with the new settings.
    if (filter != filter_.Get() || !(project == project_) || !job_) {
        if (!BeginJob(filter, project, error))
            return false;
    }
    if (destination_ && destination_->GetWidth() == project.width &&
        destination_->GetHeight() == project.height)
        destination_->Fill(16, 128, 128, 0); // a reused frame starts as a new one does
    else
        destination_ = hostkit::VideoFrame::Create(project.width, project.height);
    if (!destination_) {
        error = "Out of memory for the rendered frame.";
        return false;
    }
    if (Failed(job_->Render(source_.Get(), destination_.Get(), frame, {frame, 0}))) {
        error = "The plug-in failed to render frame " + std::to_string(frame) +
                " (its log is QRW_VantorelMotionFX.log in the temporary folder).";
        return false;
    }
    if (!hostkit::FrameToRgba(destination_.Get(), hostkit::AlphaMode::Straight, out)) {
        error = "Cannot read the rendered frame back.";
        return false;
    }
    return true;
}
} // namespace studio
