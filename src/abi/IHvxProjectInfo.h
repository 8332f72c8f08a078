#pragma once
#include "platform/Unknown.h"

#include <cstdint>

// The project's video format object handed out by IHvxProjectInfo slot 3.
struct IHvxVideoFormat : IUnknown {
    HVX_RESERVED_SLOT(3)
    HVX_RESERVED_SLOT(4)
    HVX_RESERVED_SLOT(5)
    HVX_RESERVED_SLOT(6)
    HVX_RESERVED_SLOT(7)
    HVX_RESERVED_SLOT(8)
    // Slot 9: pointer to (numerator, denominator).
    virtual const std::int32_t* GetFrameRate(std::int32_t* buffer) = 0;
};

struct IHvxProjectInfo : IUnknown {
    // Slot 3: both objects are released by the caller after use.
    virtual HRESULT GetVideoFormat(IHvxVideoFormat** format, IUnknown** second) = 0;
    HVX_RESERVED_SLOT(4)
    HVX_RESERVED_SLOT(5)
    HVX_RESERVED_SLOT(6)
    HVX_RESERVED_SLOT(7)
    HVX_RESERVED_SLOT(8)
    HVX_RESERVED_SLOT(9)
    HVX_RESERVED_SLOT(10)
    // Slot 11: non-zero for drop-frame time code.
    virtual std::int32_t IsDropFrame() = 0;
};
