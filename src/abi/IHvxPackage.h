#pragma once
#include "platform/Unknown.h"

#include <cstdint>

// A host-made block of bytes with a size: the stored form of a filter instance.
struct IHvxPackage : IUnknown {
    // Slot 3: a writable buffer of size bytes (replacing any earlier one), or null.
    virtual void* Allocate(std::uint32_t size, void* reserved) = 0;
    HVX_RESERVED_SLOT(4)
    // Slot 5: byte count of the buffer.
    virtual std::uint32_t GetSize() = 0;
    // Slot 6: address of the packed bytes, or null.
    virtual void* GetBuffer() = 0;
};
