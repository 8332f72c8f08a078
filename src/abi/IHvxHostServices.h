#pragma once
#include "abi/IHvxPackage.h"
#include "platform/Unknown.h"

#include <cstdint>

struct IHvxHostServices : IUnknown {
    // Slot 3: a new counted object of that identifier. Owner and hostContext are null and 0
    // at start-up, else the instance's renderer interface and its hostContext.
    virtual HRESULT CreateObject(IUnknown* owner, std::uint64_t hostContext, REFIID iid,
                                 void** out) = 0;
    HVX_RESERVED_SLOT(4)
    // Slot 5: an empty package; a and b are the values the plug-in's CreatePck received.
    virtual HRESULT CreatePackage(IHvxPackage** out, std::int64_t a, std::int64_t b) = 0;
};
