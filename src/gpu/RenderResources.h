#pragma once
// Everything a render job allocates once per preparation: transfer buffers, image blocks, the
// eight events of its frames (made at its first GPU frame) and the flush counter of the layer
// steps.
#include "gpu/FieldEvents.h"
#include "gpu/GpuBlocks.h"
#include "gpu/PinnedBlocks.h"

// Free modes of every release.
enum FreeMode : int { kFreeDeviceOnly = 0, kFreeOrdinaryOnly = 1, kFreeBoth = 2 };

class CRenderResources {
public:
    CRenderResources() = default;
    ~CRenderResources();
    CRenderResources(const CRenderResources&) = delete;
    CRenderResources& operator=(const CRenderResources&) = delete;

    int gpuAllocated = 0;
    int cpuAllocated = 0;
    CPinnedBlocks pinned;
    CGpuBlocks blocks;
    FieldEvents events;
    int flushCounter = 0;
};
