/*
 * Simulates the editor's preview transport: the plug-in starts, stops, seeks and reads the
 * position through IHvxPreviewControl, while the host drives the clock with Tick or Poll. One
 * mutex guards all state. Each mover collects the positions it passes under the lock and fires
 * them through FirePositions only after releasing it, so a listener that calls back in cannot
 * deadlock. Every StartPlay, StopPlay and SeekTo call is recorded, refused ones included.
 */
#include "hostkit/PreviewControl.h"

#include <algorithm>

namespace hostkit {
namespace {
// The position the settings window asks for and seeks.
constexpr std::int32_t kCurrentFrame = 2;
} // namespace

ComPtr<PreviewControl> PreviewControl::Create() {
    return ComPtr<PreviewControl>(new PreviewControl());
}

std::int32_t PreviewControl::GetPlayState() {
    std::lock_guard lock(mutex_);
    if (!available_)
        return kHvxNoPreview;
    return playing_ ? kHvxPlaying : kHvxStopped;
}

HRESULT PreviewControl::StartPlay(std::int32_t mode) {
    std::vector<std::int32_t> moved;
    {
        std::lock_guard lock(mutex_);
        startCalls_.push_back(mode);
        if (!available_)
            return E_FAIL;
        if (mode != kHvxPlayOnce && mode != kHvxPlayLoop)
            return E_INVALIDARG;
        // A single play from the last frame starts again from the top, as editors do.
        if (mode == kHvxPlayOnce && position_ >= frameCount_ - 1 && position_ != 0) {
            position_ = 0;
            moved.push_back(position_);
        }
        playing_ = true;
        mode_ = mode;
        // Resetting both the start time and framesPlayed_ makes Poll count due frames from this
        // moment rather than from an earlier play.
        playStart_ = Clock::now();
        framesPlayed_ = 0;
    }
    FirePositions(moved);
    return S_OK;
}

HRESULT PreviewControl::StopPlay() {
    std::lock_guard lock(mutex_);
    ++stopCalls_;
    playing_ = false;
    return S_OK;
}

std::int32_t PreviewControl::GetPosition(std::int32_t which) {
    std::lock_guard lock(mutex_);
    // Any position kind other than the current frame reads as 0.
    return which == kCurrentFrame ? position_ : 0;
}

HRESULT PreviewControl::SeekTo(std::int32_t which, std::int32_t frame, std::int32_t show) {
    std::vector<std::int32_t> moved;
    {
        std::lock_guard lock(mutex_);
        seekCalls_.push_back({which, frame, show});
        if (which != kCurrentFrame)
            return E_INVALIDARG;
        // Example: with 300 frames, a seek to 500 lands on 299 and a seek to -5 on 0; only a real
        // move fires an event.
        const std::int32_t target = std::clamp(frame, 0, std::max(frameCount_ - 1, 0));
        if (target != position_) {
            position_ = target;
            moved.push_back(position_);
        }
        // The clock counts on from the new position.
        playStart_ = Clock::now();
        framesPlayed_ = 0;
    }
    FirePositions(moved);
    return S_OK;
}

void PreviewControl::SetNotify(ParamNotify* notify) {
    std::lock_guard lock(mutex_);
    notify_ = ComPtr<ParamNotify>(notify);
}

void PreviewControl::SetAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
    if (!available)
        playing_ = false;
}

void PreviewControl::SetFrameCount(std::int32_t frames) {
    std::lock_guard lock(mutex_);
    // The count is at least one frame, and the position is pulled back inside the clip without
    // firing an event; for example, 0 frames gives 1 frame at position 0.
    frameCount_ = std::max(frames, 1);
    position_ = std::min(position_, frameCount_ - 1);
}

void PreviewControl::SetFrameRate(std::int32_t numerator, std::int32_t denominator) {
    std::lock_guard lock(mutex_);
    // Non-positive parts are ignored and the old rate is kept, so Poll never divides by zero.
    if (numerator > 0 && denominator > 0) {
        rate_[0] = numerator;
        rate_[1] = denominator;
    }
}

bool PreviewControl::StepLocked() {
    if (!playing_)
        return false;
    // Example with 300 frames: a loop at 299 wraps to 0. A single play at 298 moves to 299 and
    // stops there, but still returns true, so 299 is fired.
    if (position_ + 1 < frameCount_) {
        ++position_;
    } else if (mode_ == kHvxPlayLoop) {
        position_ = 0;
    } else {
        playing_ = false;
        return false;
    }
    // A single play ends on its last frame.
    if (mode_ == kHvxPlayOnce && position_ == frameCount_ - 1)
        playing_ = false;
    return true;
}

std::int32_t PreviewControl::Tick(std::int32_t frames) {
    std::vector<std::int32_t> moved;
    std::int32_t position;
    {
        std::lock_guard lock(mutex_);
        // The loop ends at the first step that moves nothing, so a stopped preview fires nothing
        // and a single play never steps past its end.
        for (std::int32_t i = 0; i < frames && StepLocked(); ++i)
            moved.push_back(position_);
        position = position_;
    }
    FirePositions(moved);
    return position;
}

std::int32_t PreviewControl::Poll(Clock::time_point now) {
    std::int64_t due = 0;
    {
        std::lock_guard lock(mutex_);
        if (!playing_ || now <= playStart_)
            return position_;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(now - playStart_).count();
        // Counts whole frames since playStart_. For example, 100000 microseconds at 30/1 gives
        // 100000 * 30 / 1000000 = 3. framesPlayed_ keeps how many of them earlier polls already
        // stepped, so only the rest are due.
        const std::int64_t total = elapsed * rate_[0] / (std::int64_t(rate_[1]) * 1000000);
        due = total - framesPlayed_;
        framesPlayed_ = total;
    }
    // A late poll never fires more than one round of the clip.
    return Tick(static_cast<std::int32_t>(std::min<std::int64_t>(due, frameCount_)));
}

void PreviewControl::FirePositions(const std::vector<std::int32_t>& positions) {
    ComPtr<ParamNotify> notify;
    {
        std::lock_guard lock(mutex_);
        // The listener is taken under the lock and used outside it; with no listener the positions
        // are simply dropped.
        notify = notify_;
    }
    if (!notify)
        return;
    for (std::int32_t position : positions)
        notify->Fire(kHvxEventPosition, position);
}

bool PreviewControl::IsPlaying() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

std::int32_t PreviewControl::Mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

std::int32_t PreviewControl::Position() const {
    std::lock_guard lock(mutex_);
    return position_;
}

std::vector<std::int32_t> PreviewControl::StartCalls() const {
    std::lock_guard lock(mutex_);
    return startCalls_;
}

int PreviewControl::StopCalls() const {
    std::lock_guard lock(mutex_);
    return stopCalls_;
}

std::vector<PreviewControl::SeekCall> PreviewControl::SeekCalls() const {
    std::lock_guard lock(mutex_);
    return seekCalls_;
}
} // namespace hostkit
