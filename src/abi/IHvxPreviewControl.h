#pragma once
#include "platform/Unknown.h"

#include <cstdint>

// Play states answered by slot 3 (any value other than these two means stopped).
enum HvxPlayState : std::int32_t { kHvxNoPreview = 0, kHvxPlaying = 1, kHvxStopped = 2 };
// Play modes of slot 4.
enum HvxPlayMode : std::int32_t { kHvxPlayOnce = 4, kHvxPlayLoop = 6 };

struct IHvxPreviewControl : IUnknown {
    virtual std::int32_t GetPlayState() = 0;          // slot 3
    virtual HRESULT StartPlay(std::int32_t mode) = 0; // slot 4
    HVX_RESERVED_SLOT(5)
    virtual HRESULT StopPlay() = 0; // slot 6
    // Slot 7: with 2, the current frame.
    virtual std::int32_t GetPosition(std::int32_t which) = 0;
    // Slot 8: with 2, shows frame; show is 1 after a click or key step, 0 while scrubbing.
    virtual HRESULT SeekTo(std::int32_t which, std::int32_t frame, std::int32_t show) = 0;
};
