#pragma once
// The page-locked transfer buffers of a render job (ordinary memory on the CPU path) and the row
// transfers between them and the editor's frames.
#include "pixel/FieldView.h"

#include <cstdint>

struct IHvxVideoFrame;

class CPinnedBlocks {
public:
    int inOrdinaryMemory = 0;
    std::uint8_t* yuyv = nullptr;
    int yuyvPitch = 0;
    std::uint8_t* a8 = nullptr;
    int a8Pitch = 0;
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return yuyv == nullptr && a8 == nullptr; }

    // Editor frame -> pinned rows of one field.
    bool ConvFromHostYUV(IHvxVideoFrame* frame, const FrameGeometry& geometry, int fieldMode);
    // A13 -> A8; a frame without alpha plane gets opaque rows (255).
    bool ConvFromHostA(IHvxVideoFrame* frame, const FrameGeometry& geometry, int fieldMode);
    // Pinned rows of one field -> editor frame. A frame without alpha plane is logged and skipped.
    bool ConvToHostA(IHvxVideoFrame* frame, const FrameGeometry& geometry, int fieldMode);
    bool ConvToHostYUV(IHvxVideoFrame* frame, const FrameGeometry& geometry, int fieldMode);

    // Releases the buffers the free mode covers (0 page-locked, 1 ordinary, 2 both).
    bool FreeBlocks(int mode);
};
