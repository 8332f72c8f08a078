#pragma once
#include "platform/Unknown.h"

#include <cstdint>

// One editor frame: a packed YUYV 4:2:2 plane and a 16-bit A13 alpha plane (0..4096),
// each with its own row stride in bytes.
struct IHvxVideoFrame : IUnknown {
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
    HVX_RESERVED_SLOT(15)
    HVX_RESERVED_SLOT(16)
    HVX_RESERVED_SLOT(17)
    virtual std::int32_t GetYuyvStride() = 0;   // slot 18
    virtual std::int32_t GetAlphaStride() = 0;  // slot 19
    virtual std::int32_t GetHeight() = 0;       // slot 20
    virtual std::int32_t GetWidth() = 0;        // slot 21
    virtual std::uint8_t* GetYuyvPlane() = 0;   // slot 22; null when absent
    virtual std::uint16_t* GetAlphaPlane() = 0; // slot 23; null when absent
};
