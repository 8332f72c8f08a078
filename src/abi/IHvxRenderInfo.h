#pragma once
#include "platform/Unknown.h"

#include <cstdint>

struct HvxSize {
    std::int32_t width;
    std::int32_t height;
};

// Video types answered by slot 10.
enum HvxVideoType : std::int32_t {
    kHvxInterlacedEvenFirst = 0, // even-row field first
    kHvxInterlacedOddFirst = 1,  // odd-row field first
    kHvxProgressive = 2,
};

struct IHvxRenderInfo : IUnknown {
    HVX_RESERVED_SLOT(3)
    // Slot 4: frame size of the render job.
    virtual HRESULT GetFrameSize(HvxSize* out) = 0;
    HVX_RESERVED_SLOT(5)
    // Slot 6: pixel aspect numerator and denominator.
    virtual HRESULT GetAspect(std::int32_t* numerator, std::int32_t* denominator) = 0;
    HVX_RESERVED_SLOT(7)
    HVX_RESERVED_SLOT(8)
    // Slot 9: frame rate numerator and denominator.
    virtual HRESULT GetFrameRate(std::int32_t* numerator, std::int32_t* denominator) = 0;
    // Slot 10: HvxVideoType.
    virtual std::int32_t GetVideoType() = 0;
};
