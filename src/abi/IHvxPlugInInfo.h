#pragma once
#include "platform/Unknown.h"

#include <cstdint>

struct IHvxPackage;
struct IHvxPlugInRenderer;

// The plug-in's description object, registered with the editor at start-up.
struct IHvxPlugInInfo : IUnknown {
    virtual std::int32_t GetInfoWordA() = 0;      // slot 3
    virtual const char16_t* GetName() = 0;        // slot 4
    virtual const char16_t* GetDisplayName() = 0; // slot 5
    virtual const char16_t* GetCategory() = 0;    // slot 6
    virtual const char16_t* GetDescription() = 0; // slot 7
    virtual const char16_t* GetVendor() = 0;      // slot 8
    virtual std::int32_t GetInfoWordB() = 0;      // slot 9
    // Slot 10.
    virtual HRESULT GetInfoObject(std::uint64_t* out) = 0;
    virtual std::int32_t GetInfoWordC() = 0; // slot 11
    // Slot 12: a new filter instance from package (or the defaults when null).
    virtual HRESULT CreateInstance(IHvxPackage* package, std::uint64_t hostContext,
                                   IHvxPlugInRenderer** out) = 0;
};
