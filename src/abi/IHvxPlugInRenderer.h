#pragma once
#include "platform/Unknown.h"

#include <cstdint>

struct IHvxPackage;

// Native window id of a Qt window; 0 means none.
using HvxWindowHandle = std::uintptr_t;

// Package exchange and settings-window hosting of a filter instance.
struct IHvxPlugInRenderer : IUnknown {
    virtual HRESULT OpenDialog(HvxWindowHandle parent, std::int64_t a, std::int64_t b) = 0; // 3
    virtual HRESULT ShowDialogWindow(std::int32_t show) = 0;                                // 4
    virtual HRESULT CloseDialog(std::int32_t unused) = 0;                                   // 5
    virtual HRESULT ApplyParameters() = 0;                                                  // 6
    // Slot 7: a and b are passed on to the host's package maker.
    virtual HRESULT CreatePck(IHvxPackage** out, std::int64_t a, std::int64_t b) = 0;
    virtual std::int32_t GetRendererWord() = 0; // slot 8
    virtual std::int32_t IsDialogHidden() = 0;  // slot 9
};
