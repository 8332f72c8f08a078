#pragma once
// Base of every interface crossing the plug-in ABI: slots 0 to 2.
// Interfaces carry no virtual destructor, so that slot numbers match the editor's.
#include "platform/Guid.h"
#include "platform/HResult.h"

#include <cstdint>

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// A slot the editor owns but the plug-in never calls; it only keeps the numbering.
#define HVX_RESERVED_SLOT(n)                                                                       \
    virtual HRESULT Reserved##n() {                                                                \
        return E_FAIL;                                                                             \
    }
