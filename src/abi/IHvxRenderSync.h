#pragma once
#include "abi/IHvxRenderInfo.h"

#include <cstdint>

// Setup modes.
enum HvxRenderSyncMode : std::int32_t {
    kHvxSyncRelease = 0, // before the object is released
    kHvxSyncCreate = 3,  // at creation, with the RenderBegin value
};

// Lets one thread per render job render; the host holds the others until it synchronises.
struct IHvxRenderSync : IUnknown {
    // Slot 3.
    virtual HRESULT Setup(std::int32_t mode, IHvxRenderInfo* info, std::int32_t value) = 0;
    // Slot 4: tag points at the two 32-bit halves of the request tag.
    virtual HRESULT Synchronise(const std::int32_t* tag) = 0;
};
