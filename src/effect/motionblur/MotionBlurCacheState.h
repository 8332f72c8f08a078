#pragma once
// Which frame's result a motion-blur operation holds in its persistent buffer, per FieldMode.
#include "log/Log.h"

#include <cstdint>

class CMotionBlurCacheState {
public:
    // No usable result held.
    static constexpr std::int32_t kNoResult = -10000;

    // Slot 0 for FieldMode 0, 1 for FieldMode 1, 2 for any other value.
    std::int32_t GetPreviousResultFrameIndex(std::int32_t fieldMode) const {
        return frames_[fieldMode == 0 ? 0 : (fieldMode == 1 ? 1 : 2)];
    }
    bool SetPreviousResultFrameIndex(std::int32_t fieldMode, std::int32_t frame) {
        if (fieldMode < 0 || fieldMode > 2) {
            LogWrite2(fieldMode, frame,
                      "Invalid Arg @CMotionBlurCacheState::SetPreviousResultFrameIndex", "E",
                      __LINE__);
            return false;
        }
        frames_[fieldMode] = frame;
        return true;
    }

private:
    std::int32_t frames_[3] = {kNoResult, kNoResult, kNoResult};
};
