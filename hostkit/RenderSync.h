#pragma once
// The editor's render synchronisation object for one render job.
//
// The plug-in lets one thread per job render; every other thread calling Render for the job
// calls Synchronise at once and must be held until the rendering thread has synchronised. The
// object cannot tell the two apart, so it holds every synchronising thread until each render
// call that began before it synchronised (or returned): the renderer then waits at most for
// the threads that lost to it to arrive here, and a thread that lost waits for the renderer.
// Threads waiting here are never waited for, so no cycle can form. Render calls are announced
// by the host through the job's RenderInfo (RenderCallScope); a Synchronise from a thread
// that made no announced call returns at once. A hold limit guards against a plug-in that
// never synchronises.
#include "abi/IHvxRenderSync.h"
#include "hostkit/HostObject.h"
#include "platform/ComPtr.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace hostkit {
class RenderInfo;

class RenderSync final : public HostObject<IHvxRenderSync, hvx::IID_IHvxRenderSync> {
public:
    static ComPtr<RenderSync> Create();

    // IHvxRenderSync
    HRESULT Setup(std::int32_t mode, IHvxRenderInfo* info, std::int32_t value) override;
    HRESULT Synchronise(const std::int32_t* tag) override;

    // Host side: a render call of this job starts or ends on the calling thread.
    void BeginCall();
    void EndCall();

    struct SetupCall {
        std::int32_t mode;
        IHvxRenderInfo* info;
        std::int32_t value;
    };
    struct SyncCall {
        std::int32_t first;
        std::int32_t second;
        bool held; // the thread had to wait for another render call
        // Calls are listed in the order they arrived.
    };
    std::vector<SetupCall> SetupCalls() const;
    std::vector<SyncCall> SyncCalls() const;
    // Threads waiting in Synchronise right now.
    int WaitingCount() const;
    // Threads released by the hold limit rather than by the other calls.
    int HoldLimitCount() const;

    // Scripted results for the plug-in's failure paths; on failure nothing is held.
    void SetSetupResult(HRESULT result);
    void SetSynchroniseResult(HRESULT result);
    void SetHoldLimit(std::chrono::milliseconds limit);

    // Called by a RenderInfo that goes away while still set up with us.
    void ForgetInfo(RenderInfo* info);

private:
    RenderSync() = default;
    ~RenderSync() override;

    struct PendingCall {
        std::thread::id thread;
        std::uint64_t ticket;
    };
    // Removes one pending call of this thread; false when it had none. Lock held.
    bool RemovePending(std::thread::id thread);
    // True when no pending call has a ticket up to ticket. Lock held.
    bool AllDoneUpTo(std::uint64_t ticket) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PendingCall> pending_;
    std::uint64_t nextTicket_ = 1;
    bool closed_ = false;
    int waiting_ = 0;
    int holdLimitReleases_ = 0;
    RenderInfo* info_ = nullptr; // not counted: the job's RenderInfo holds us, not the reverse
    std::vector<SetupCall> setupCalls_;
    std::vector<SyncCall> syncCalls_;
    HRESULT setupResult_ = S_OK;
    HRESULT synchroniseResult_ = S_OK;
    std::chrono::milliseconds holdLimit_{10000};
};
} // namespace hostkit
