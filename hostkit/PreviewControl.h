#pragma once
// The editor's preview transport with its own play clock. The host moves it with Tick (one
// frame per call, for tests and timers) or Poll (frames due by the clock at the frame rate);
// every change of position fires the position event through the ParamNotify it is linked to,
// on the thread that moved it.
#include "abi/IHvxPreviewControl.h"
#include "hostkit/HostObject.h"
#include "hostkit/ParamNotify.h"
#include "platform/ComPtr.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace hostkit {
class PreviewControl final : public HostObject<IHvxPreviewControl, hvx::IID_IHvxPreviewControl> {
public:
    using Clock = std::chrono::steady_clock;

    // 300 frames at 30/1, stopped at frame 0.
    static ComPtr<PreviewControl> Create();

    // IHvxPreviewControl
    std::int32_t GetPlayState() override;
    HRESULT StartPlay(std::int32_t mode) override;
    HRESULT StopPlay() override;
    std::int32_t GetPosition(std::int32_t which) override;
    HRESULT SeekTo(std::int32_t which, std::int32_t frame, std::int32_t show) override;

    // Host side.
    void SetNotify(ParamNotify* notify);
    // Without a preview the play state is 0 and StartPlay fails.
    void SetAvailable(bool available);
    void SetFrameCount(std::int32_t frames);
    void SetFrameRate(std::int32_t numerator, std::int32_t denominator);

    // Moves a playing preview on by frames; a single play stops on the last frame, a loop
    // wraps to 0. Returns the position.
    std::int32_t Tick(std::int32_t frames = 1);
    // Moves a playing preview to where the clock says it is by now.
    std::int32_t Poll(Clock::time_point now = Clock::now());

    bool IsPlaying() const;
    std::int32_t Mode() const;
    std::int32_t Position() const;

    struct SeekCall {
        std::int32_t which;
        std::int32_t frame;
        std::int32_t show;
    };
    std::vector<std::int32_t> StartCalls() const;
    int StopCalls() const;
    std::vector<SeekCall> SeekCalls() const;

private:
    PreviewControl() = default;

    // Steps one frame under the lock; false when nothing moved.
    bool StepLocked();
    void FirePositions(const std::vector<std::int32_t>& positions);

    mutable std::mutex mutex_;
    ComPtr<ParamNotify> notify_;
    bool available_ = true;
    bool playing_ = false;
    std::int32_t mode_ = 0;
    std::int32_t position_ = 0;
    std::int32_t frameCount_ = 300;
    std::int32_t rate_[2] = {30, 1};
    Clock::time_point playStart_{};
    std::int64_t framesPlayed_ = 0;
    std::vector<std::int32_t> startCalls_;
    int stopCalls_ = 0;
    std::vector<SeekCall> seekCalls_;
};
} // namespace hostkit
