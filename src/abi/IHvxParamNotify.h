#pragma once
#include "platform/Unknown.h"

#include <cstdint>

// Called by the host with the registered dialog as fourth argument.
using HvxEventCallback = std::int32_t (*)(std::int64_t a, std::int64_t b, std::int64_t c,
                                          void* context);

struct IHvxParamNotify : IUnknown {
    // Slot 3: the instance's parameters changed; the host asks for them again.
    virtual HRESULT ParametersChanged(std::uint64_t hostContext, IUnknown* renderer) = 0;
    HVX_RESERVED_SLOT(4)
    // Slot 5: ok is 1 for OK, 0 for Cancel.
    virtual HRESULT DialogClosed(IUnknown* renderer, std::int32_t ok) = 0;
    HVX_RESERVED_SLOT(6)
    HVX_RESERVED_SLOT(7)
    // Slot 8.
    virtual HRESULT RegisterEventCallback(std::uint32_t mask, IUnknown* renderer,
                                          std::uint64_t hostContext, HvxEventCallback callback,
                                          void* context) = 0;
    // Slot 9: the same five values as the registration.
    virtual HRESULT UnregisterEventCallback(std::uint32_t mask, IUnknown* renderer,
                                            std::uint64_t hostContext, HvxEventCallback callback,
                                            void* context) = 0;
};
