#pragma once
#include "abi/IHvxRenderInfo.h"
#include "abi/IHvxVideoFrame.h"
#include "platform/Unknown.h"

#include <cstdint>

// The request tag the host gives each Render call; passed to the synchronisation object.
struct HvxRequestTag {
    std::int32_t first;
    std::int32_t second;
};

// Opaque render job handle made by RenderBegin.
using HvxRenderContext = void*;

struct IHvxPlugInVideoFilter : IUnknown {
    // Slot 3.
    virtual HRESULT RenderBegin(IHvxRenderInfo* info, std::int32_t value,
                                HvxRenderContext* out) = 0;
    // Slot 4: always 0.
    virtual std::int32_t GetRenderWord() = 0;
    // Slot 5: a and b are the host's own and not read.
    virtual HRESULT Render(IHvxVideoFrame* source, IHvxVideoFrame* destination, std::int64_t a,
                           std::int64_t b, std::int32_t frame, HvxRequestTag tag,
                           std::int32_t flags, HvxRenderContext context) = 0;
    // Slot 6.
    virtual HRESULT RenderEnd(HvxRenderContext context) = 0;
};
