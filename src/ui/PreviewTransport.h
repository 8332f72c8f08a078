#pragma once
// The settings window drives the editor's own preview: Play, Loop and Stop, Space and the
// frame steps. Without a preview interface every one of them does nothing.
#include "abi/IHvxPreviewControl.h"

#include <cstdint>
#include <functional>
#include <optional>

class CPreviewTransport {
public:
    // preview may be null; it must outlive the transport.
    explicit CPreviewTransport(IHvxPreviewControl* preview) : preview_(preview) {}

    // A press while playing stops; otherwise starts once (Play) or in a loop (Loop). Nothing
    // when the editor has no preview to show.
    void Play() { StartOrStop(kHvxPlayOnce); }
    void Loop() { StartOrStop(kHvxPlayLoop); }
    // Asks the editor to stop even when it is stopped already.
    void Stop();
    // Space: like Play, except that at frame 0 of a stopped preview the position first moves
    // to frame 1 (setCurrent, then shown) so playback does not start on the still frame.
    void TogglePlay(std::int32_t current, const std::function<void(std::int32_t)>& setCurrent);
    // Left and Right: the new frame when it lies within 0 .. totalFrames - 1 (then set and
    // shown), else nothing.
    std::optional<std::int32_t> Step(std::int32_t current, std::int32_t delta,
                                     std::int32_t totalFrames,
                                     const std::function<void(std::int32_t)>& setCurrent);
    // Shows a frame in the editor's preview; show is 1 after a click or key, 0 while scrubbing.
    void SeekTo(std::int32_t frame, std::int32_t show);
    bool IsPlaying() const;
    bool Available() const { return preview_ != nullptr; }

private:
    void StartOrStop(std::int32_t mode);

    IHvxPreviewControl* preview_;
};
