/*
 * Implements the hold described with the class. BeginCall gives each announced render call a
 * ticket in pending_. Synchronise removes the caller's own ticket and waits until every ticket
 * issued so far has left pending_, through Synchronise or EndCall, or until closed_ is set or the
 * hold limit passes. Setup ties the object to a hostkit RenderInfo so the host's announcements
 * reach it.
 */
#include "hostkit/RenderSync.h"

#include "hostkit/RenderInfo.h"

#include <algorithm>

namespace hostkit {
ComPtr<RenderSync> RenderSync::Create() {
    return ComPtr<RenderSync>(new RenderSync());
}

RenderSync::~RenderSync() = default;

HRESULT RenderSync::Setup(std::int32_t mode, IHvxRenderInfo* info, std::int32_t value) {
    RenderInfo* attach = nullptr;
    RenderInfo* detach = nullptr;
    HRESULT result;
    {
        std::lock_guard lock(mutex_);
        setupCalls_.push_back({mode, info, value});
        result = setupResult_;
        if (Failed(result))
            return result;
        if (mode == kHvxSyncCreate) {
            closed_ = false;
            // Only our own RenderInfo can announce render calls.
            attach = dynamic_cast<RenderInfo*>(info);
            // Setting up again with a different RenderInfo first leaves the old one; with the same
            // one, AttachSync ignores the repeat.
            detach = info_ != attach ? info_ : nullptr;
            info_ = attach;
        } else if (mode == kHvxSyncRelease) {
            // The job ends: nobody is held any longer.
            closed_ = true;
            detach = std::exchange(info_, nullptr);
            changed_.notify_all();
        }
    }
    // Outside our lock: RenderInfo calls into us while holding its own.
    if (detach)
        detach->DetachSync(this);
    if (attach)
        attach->AttachSync(this);
    return result;
}

HRESULT RenderSync::Synchronise(const std::int32_t* tag) {
    if (!tag)
        return E_POINTER;
    std::unique_lock lock(mutex_);
    if (Failed(synchroniseResult_)) {
        syncCalls_.push_back({tag[0], tag[1], false});
        return synchroniseResult_;
    }
    // Recorded on arrival; held is filled in once the wait is over.
    const std::size_t record = syncCalls_.size();
    syncCalls_.push_back({tag[0], tag[1], false});
    const bool tracked = RemovePending(std::this_thread::get_id());
    // Removing this call may be what another waiting thread needs to proceed.
    changed_.notify_all();
    // Every call that began so far may be the one rendering: wait for them all.
    const std::uint64_t waitUpTo = nextTicket_ - 1;
    bool held = false;
    // A thread with no announced call, or a job already released, returns at once without being
    // held.
    if (tracked && !closed_ && !AllDoneUpTo(waitUpTo)) {
        held = true;
        ++waiting_;
        const bool released =
            changed_.wait_for(lock, holdLimit_, [&] { return closed_ || AllDoneUpTo(waitUpTo); });
        --waiting_;
        // wait_for returns the predicate's value, so false means the hold limit ran out with calls
        // still pending; the call still counts as held.
        if (!released)
            ++holdLimitReleases_;
    }
    syncCalls_[record].held = held;
    return S_OK;
}

void RenderSync::BeginCall() {
    std::lock_guard lock(mutex_);
    // Tickets grow under the lock, so a lower ticket always means an earlier BeginCall.
    pending_.push_back({std::this_thread::get_id(), nextTicket_++});
}

void RenderSync::EndCall() {
    std::lock_guard lock(mutex_);
    // A call that returned without synchronising can no longer be rendering.
    if (RemovePending(std::this_thread::get_id()))
        changed_.notify_all();
}

bool RenderSync::RemovePending(std::thread::id thread) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [thread](const PendingCall& call) { return call.thread == thread; });
    if (it == pending_.end())
        return false;
    // Only the first matching entry is removed, one per ending call.
    pending_.erase(it);
    return true;
}

bool RenderSync::AllDoneUpTo(std::uint64_t ticket) const {
    return std::none_of(pending_.begin(), pending_.end(),
                        [ticket](const PendingCall& call) { return call.ticket <= ticket; });
}

std::vector<RenderSync::SetupCall> RenderSync::SetupCalls() const {
    std::lock_guard lock(mutex_);
    return setupCalls_;
}

std::vector<RenderSync::SyncCall> RenderSync::SyncCalls() const {
    std::lock_guard lock(mutex_);
    return syncCalls_;
}

int RenderSync::WaitingCount() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

int RenderSync::HoldLimitCount() const {
    std::lock_guard lock(mutex_);
    return holdLimitReleases_;
}

void RenderSync::SetSetupResult(HRESULT result) {
    std::lock_guard lock(mutex_);
    setupResult_ = result;
}

void RenderSync::SetSynchroniseResult(HRESULT result) {
    std::lock_guard lock(mutex_);
    synchroniseResult_ = result;
}

void RenderSync::SetHoldLimit(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    holdLimit_ = limit;
}

void RenderSync::ForgetInfo(RenderInfo* info) {
    std::lock_guard lock(mutex_);
    // Another RenderInfo going away leaves the current one in place.
    if (info_ == info)
        info_ = nullptr;
}
} // namespace hostkit
