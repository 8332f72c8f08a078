/*
 * Maps the window's transport buttons and keys onto the editor's preview interface, reading its
 * play state before each start or stop. A frame move calls setCurrent first and then seeks the
 * preview.
 */
#include "ui/PreviewTransport.h"

#include <limits>

void CPreviewTransport::StartOrStop(std::int32_t mode) {
    if (!preview_)
        return;
    const std::int32_t state = preview_->GetPlayState();
    // A preview that reports kHvxNoPreview is left alone, whichever button was pressed.
    if (state == kHvxNoPreview)
        return;
    if (state == kHvxPlaying)
        preview_->StopPlay();
    else
        preview_->StartPlay(mode);
}

void CPreviewTransport::Stop() {
    if (preview_)
        preview_->StopPlay();
}

void CPreviewTransport::TogglePlay(std::int32_t current,
                                   const std::function<void(std::int32_t)>& setCurrent) {
    if (!preview_)
        return;
    const std::int32_t state = preview_->GetPlayState();
    if (state == kHvxNoPreview)
        return;
    if (state == kHvxPlaying) {
        preview_->StopPlay();
        return;
    }
    if (current == 0) {
        setCurrent(1);
        preview_->SeekTo(2, 1, 1);
    }
    preview_->StartPlay(kHvxPlayOnce);
}

std::optional<std::int32_t>
CPreviewTransport::Step(std::int32_t current, std::int32_t delta, std::int32_t totalFrames,
                        const std::function<void(std::int32_t)>& setCurrent) {
    // The sum is taken in 64 bits, so a large delta cannot overflow. With 100 frames, frame 99
    // plus 1 gives 100 and nothing changes; a total of 0 rejects every step.
    const std::int64_t next = std::int64_t{current} + delta;
    if (next < 0 || next >= totalFrames)
        return std::nullopt;
    const auto frame = static_cast<std::int32_t>(next);
    setCurrent(frame);
    SeekTo(frame, 1);
    return frame;
}

void CPreviewTransport::SeekTo(std::int32_t frame, std::int32_t show) {
    if (preview_)
        preview_->SeekTo(2, frame, show);
}

bool CPreviewTransport::IsPlaying() const {
    return preview_ && preview_->GetPlayState() == kHvxPlaying;
}
