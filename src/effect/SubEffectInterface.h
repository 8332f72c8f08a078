#pragma once
// CSubEffectInterface: one image operation of a layer's chain, made from one enabled effect of
// the parameter record. The chain step RndOneF picks its source, destination and work buffers
// from the render job's pool, runs the operation and blends a finished layer onto the layers
// below.
//
// An operation class implements GetWorkBufCount, Cast and RenderOneFrame, and overrides
// DecidePBufID and GetPBufID when it keeps a persistent buffer from frame to frame. Its class is
// made for an effect identifier through the factory in effect/SubEffectFactory.h.
#include "effect/common/FrameParam.h"
#include "gpu/ImageBlock.h"

#include <cstdint>

class CEffect;
class CRenderResources;

class CSubEffectInterface {
public:
    // At most this many work buffers per operation.
    static constexpr int kMaxWorkBufs = 8;

    virtual ~CSubEffectInterface() = default;

    // Extra YUVA buffers the operation needs besides its destination.
    virtual bool GetWorkBufCount(int* count) = 0;
    // How many persistent buffers the operation claims, starting at firstFree.
    virtual bool DecidePBufID(int* count, int firstFree) {
        (void)firstFree;
        if (count)
            *count = 0;
        return true;
    }
    // The persistent buffer that replaces the destination, or -1.
    virtual int GetPBufID() { return -1; }
    // Checks that the effect is of the operation's kind and keeps a copy of it; a mismatch logs
    // the class's own failure text.
    virtual bool Cast(const CEffect* effect) = 0;
    // Renders the pass (fp.fieldMode) from src into dst. work holds GetWorkBufCount buffers.
    virtual bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                                CRenderResources* resources, const FrameParam& fp, bool cpu) = 0;

    // One step of layer L (of N) for operation j (of n); op is null for the no-effect form of a
    // layer without operations. prev is this layer's previous output, below the result of the
    // layers below. output receives the step's output (null when nothing was produced), final
    // the frame's final result when this is the last step of the top layer.
    static bool RndOneF(CSubEffectInterface* op, int L, int N, int j, int n, SImageBlock* prev,
                        SImageBlock* below, CRenderResources& resources, const FrameParam& fp,
                        bool cpu, SImageBlock** output, SImageBlock** final);

    // Takes count buffers of the work list, in list order, skipping exclude1 and exclude2.
    static bool GetAvailableWBuf(CRenderResources& resources, int count, SImageBlock* exclude1,
                                 SImageBlock* exclude2, SImageBlock** out);

    // Buffers of the blend that ends layer L: lower, upper and the blend's destination.
    static bool GetBufABlend(int L, int n, SImageBlock* layerOutput, SImageBlock* below,
                             CRenderResources& resources, const FrameParam& fp, SImageBlock** lower,
                             SImageBlock** upper, SImageBlock** dst);
};
