#pragma once
// Renders clip frames through a filter instance as an editor's render thread does: one render
// job (RenderBegin ... RenderEnd) kept open while the instance and the project stay the same,
// the clip's picture converted into an editor frame, Render, and the result read back as
// straight RGBA. Frames and pictures are reused from call to call. One thread at a time.
#include "ClipSource.h"
#include "ProjectSettings.h"

#include "abi/IHvxPlugInVideoFilter.h"
#include "hostkit/RenderInfo.h"
#include "hostkit/RenderJob.h"
#include "hostkit/RgbaImage.h"
#include "hostkit/VideoFrame.h"
#include "platform/ComPtr.h"

#include <cstdint>
#include <memory>
#include <string>

namespace studio {
class FrameRenderer {
public:
    FrameRenderer() = default;
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The rendered frame in out (straight RGBA). A null filter passes the clip through, as an
    // editor shows a clip whose effect could not be loaded. False with error otherwise.
    bool Render(IHvxPlugInVideoFilter* filter, const ProjectSettings& project,
                const std::shared_ptr<ClipSource>& clip, std::int32_t frame,
                hostkit::RgbaImage& out, std::string& error);
    // Ends the open render job and lets go of the instance.
    void End();

private:
    bool BeginJob(IHvxPlugInVideoFilter* filter, const ProjectSettings& project,
                  std::string& error);

    ComPtr<IHvxPlugInVideoFilter> filter_;
    ProjectSettings project_;
    std::unique_ptr<hostkit::RenderJob> job_;

    std::shared_ptr<ClipSource> clip_;
    std::int32_t sourceIndex_ = -1;
    hostkit::RgbaImage picture_;
    ComPtr<hostkit::VideoFrame> source_;
    ComPtr<hostkit::VideoFrame> destination_;
};
} // namespace studio
