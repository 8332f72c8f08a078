#pragma once
#include "platform/Unknown.h"

#include <cstdint>

struct IHvxClipInfo : IUnknown {
    HVX_RESERVED_SLOT(3)
    HVX_RESERVED_SLOT(4)
    HVX_RESERVED_SLOT(5)
    HVX_RESERVED_SLOT(6)
    HVX_RESERVED_SLOT(7)
    HVX_RESERVED_SLOT(8)
    HVX_RESERVED_SLOT(9)
    HVX_RESERVED_SLOT(10)
    HVX_RESERVED_SLOT(11)
    HVX_RESERVED_SLOT(12)
    HVX_RESERVED_SLOT(13)
    HVX_RESERVED_SLOT(14)
    // Slot 15: rate points at (numerator, denominator); first and last frame of the clip.
    virtual HRESULT GetClipRange(std::int32_t zero, std::int32_t* rate, std::int32_t* inFrame,
                                 std::int32_t* outFrame, std::int32_t zero2) = 0;
};
