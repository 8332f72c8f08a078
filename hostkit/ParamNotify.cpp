/*
 * Implements the editor's notification object under one mutex. The two notification methods log
 * each call, then run an optional host handler. Register and Unregister maintain a list of
 * callback tuples, and Fire walks that list. Handlers and callbacks always run after the lock is
 * dropped, so they may call back into any method here without deadlocking on the non-recursive
 * mutex.
 */
#include "hostkit/ParamNotify.h"

#include <algorithm>

namespace hostkit {
ComPtr<ParamNotify> ParamNotify::Create() {
    return ComPtr<ParamNotify>(new ParamNotify());
}

HRESULT ParamNotify::ParametersChanged(std::uint64_t hostContext, IUnknown* renderer) {
    std::function<void(std::uint64_t, IUnknown*)> handler;
    {
        std::lock_guard lock(mutex_);
        changeCalls_.push_back({hostContext, renderer});
        // The handler is copied under the lock, so a concurrent Set call cannot replace it while
        // it runs.
        handler = changedHandler_;
    }
    if (handler)
        handler(hostContext, renderer);
    return S_OK;
}

HRESULT ParamNotify::DialogClosed(IUnknown* renderer, std::int32_t ok) {
    std::function<void(IUnknown*, std::int32_t)> handler;
    {
        std::lock_guard lock(mutex_);
        closeCalls_.push_back({renderer, ok});
        handler = closedHandler_;
    }
    if (handler)
        handler(renderer, ok);
    return S_OK;
}

void ParamNotify::SetDialogClosedHandler(std::function<void(IUnknown*, std::int32_t)> handler) {
    std::lock_guard lock(mutex_);
    closedHandler_ = std::move(handler);
}

HRESULT ParamNotify::RegisterEventCallback(std::uint32_t mask, IUnknown* renderer,
                                           std::uint64_t hostContext, HvxEventCallback callback,
                                           void* context) {
    if (!callback)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    // The same tuple may be registered twice; each registration is a separate entry.
    registrations_.push_back({mask, renderer, hostContext, callback, context});
    return S_OK;
}

HRESULT ParamNotify::UnregisterEventCallback(std::uint32_t mask, IUnknown* renderer,
                                             std::uint64_t hostContext, HvxEventCallback callback,
                                             void* context) {
    std::lock_guard lock(mutex_);
    ++unregisterCalls_;
    const Registration wanted{mask, renderer, hostContext, callback, context};
    // A registration is matched on all five fields, so unregistering with a different mask or
    // context than was registered returns E_INVALIDARG and removes nothing; only the first equal
    // entry is erased.
    auto it = std::find(registrations_.begin(), registrations_.end(), wanted);
    if (it == registrations_.end())
        return E_INVALIDARG;
    registrations_.erase(it);
    return S_OK;
}

int ParamNotify::Fire(std::uint32_t event, std::int64_t a, std::int64_t b) {
    std::vector<Registration> targets;
    {
        std::lock_guard lock(mutex_);
        // A mask matches when it shares any bit with the event: mask 0x8a00 with event 0x0800
        // gives 0x0800, so that callback becomes a target.
        for (const Registration& r : registrations_)
            if (r.mask & event)
                targets.push_back(r);
    }
    int fired = 0;
    for (const Registration& r : targets) {
        // One callback may unregister another: call only those still registered.
        {
            std::lock_guard lock(mutex_);
            if (std::find(registrations_.begin(), registrations_.end(), r) == registrations_.end())
                continue;
        }
        // Callbacks registered during this Fire are not in the snapshot and wait for the next one.
        r.callback(event, a, b, r.context);
        ++fired;
    }
    return fired;
}

void ParamNotify::SetParametersChangedHandler(
    std::function<void(std::uint64_t, IUnknown*)> handler) {
    std::lock_guard lock(mutex_);
    changedHandler_ = std::move(handler);
}

std::vector<ParamNotify::Registration> ParamNotify::Registrations() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}

std::vector<ParamNotify::ChangeCall> ParamNotify::ChangeCalls() const {
    std::lock_guard lock(mutex_);
    return changeCalls_;
}

std::vector<ParamNotify::CloseCall> ParamNotify::CloseCalls() const {
    std::lock_guard lock(mutex_);
    return closeCalls_;
}

int ParamNotify::UnregisterCalls() const {
    std::lock_guard lock(mutex_);
    return unregisterCalls_;
}
} // namespace hostkit
