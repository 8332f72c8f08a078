#pragma once
#include "abi/IHvxPlugInInfo.h"

struct IHvxPlugInRegistry : IUnknown {
    // Slot 3: keeps its own reference to the description object.
    virtual HRESULT RegisterPlugIn(IHvxPlugInInfo* info) = 0;
};
