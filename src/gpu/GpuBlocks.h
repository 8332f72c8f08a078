#pragma once
// The image blocks of a render job: the field's YUYV and A8 pictures, the source converted to
// YUVA (org), the shared pool of YUVA work buffers and the persistent (P) buffers.
#include "gpu/ImageBlock.h"
#include "pixel/FieldView.h"

#include <vector>

namespace gpu {
class IBufferPlan;
}
class CPinnedBlocks;

class CGpuBlocks {
public:
    SImageBlock yuyv;
    SImageBlock a8;
    SImageBlock org;
    std::vector<SImageBlock> work;
    std::vector<SImageBlock> p;
};

// One block of width x height pixels of bytesPerPixel bytes: pitched device memory, or on the CPU
// path ordinary memory with the pitch rounded up to a multiple of 64.
bool AlcGpu(SImageBlock& block, int width, int height, int bytesPerPixel, bool cpu);
bool AlcGpuYUVA(SImageBlock& block, int width, int height, bool cpu);
// All blocks of a render job, sized by the layer list's plan.
bool AlcBlks(CGpuBlocks& blocks, int width, int height, gpu::IBufferPlan& plan, bool cpu);
// Releases by free mode (0 device blocks, 1 ordinary memory, 2 both); goes on after a failure.
bool FreeBlks(CGpuBlocks& blocks, int mode);

// One two-dimensional copy of a field's rows between the pinned buffers and a device block.
bool StartSendA8(SImageBlock& a8Block, const CPinnedBlocks& pinned, const FrameGeometry& geometry,
                 int fieldMode, bool cpu);
bool StartRecvA8(SImageBlock& a8Block, CPinnedBlocks& pinned, const FrameGeometry& geometry,
                 int fieldMode, bool cpu);
bool StartSendYuyv(SImageBlock& yuyvBlock, const CPinnedBlocks& pinned,
                   const FrameGeometry& geometry, int fieldMode, bool cpu);
bool StartRecvYuyv(SImageBlock& yuyvBlock, CPinnedBlocks& pinned, const FrameGeometry& geometry,
                   int fieldMode, bool cpu);
