#pragma once
// The editor's parameter notification object: records what the settings window tells the
// editor, keeps the registered event callbacks and fires them when the editor's state moves.
#include "abi/IHvxParamNotify.h"
#include "hostkit/HostObject.h"
#include "platform/ComPtr.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace hostkit {
// Event bit fired when the preview position moves; part of the settings window's mask 0x8a00.
inline constexpr std::uint32_t kHvxEventPosition = 0x0800;

class ParamNotify final : public HostObject<IHvxParamNotify, hvx::IID_IHvxParamNotify> {
public:
    static ComPtr<ParamNotify> Create();

    // IHvxParamNotify
    HRESULT ParametersChanged(std::uint64_t hostContext, IUnknown* renderer) override;
    HRESULT DialogClosed(IUnknown* renderer, std::int32_t ok) override;
    HRESULT RegisterEventCallback(std::uint32_t mask, IUnknown* renderer, std::uint64_t hostContext,
                                  HvxEventCallback callback, void* context) override;
    HRESULT UnregisterEventCallback(std::uint32_t mask, IUnknown* renderer,
                                    std::uint64_t hostContext, HvxEventCallback callback,
                                    void* context) override;

    struct Registration {
        std::uint32_t mask;
        IUnknown* renderer;
        std::uint64_t hostContext;
        HvxEventCallback callback;
        void* context;
        friend bool operator==(const Registration&, const Registration&) = default;
    };
    struct ChangeCall {
        std::uint64_t hostContext;
        IUnknown* renderer;
    };
    struct CloseCall {
        IUnknown* renderer;
        std::int32_t ok;
    };

    // Host side.
    // Calls every callback whose mask has a bit of event, with (event, a, b, context), outside
    // the lock so that a callback may unregister. Returns how many were called.
    int Fire(std::uint32_t event, std::int64_t a = 0, std::int64_t b = 0);
    // Called on each ParametersChanged, as an editor then asks the renderer for its parameters
    // (ApplyParameters). Runs on the notifying thread, outside the lock.
    void SetParametersChangedHandler(std::function<void(std::uint64_t, IUnknown*)> handler);
    // Called on each DialogClosed, as an editor then closes the window (CloseDialog). Runs on
    // the notifying thread, outside the lock.
    void SetDialogClosedHandler(std::function<void(IUnknown*, std::int32_t)> handler);

    std::vector<Registration> Registrations() const;
    std::vector<ChangeCall> ChangeCalls() const;
    std::vector<CloseCall> CloseCalls() const;
    int UnregisterCalls() const;

private:
    ParamNotify() = default;

    mutable std::mutex mutex_;
    std::vector<Registration> registrations_;
    std::vector<ChangeCall> changeCalls_;
    std::vector<CloseCall> closeCalls_;
    int unregisterCalls_ = 0;
    std::function<void(std::uint64_t, IUnknown*)> changedHandler_;
    std::function<void(IUnknown*, std::int32_t)> closedHandler_;
};
} // namespace hostkit
