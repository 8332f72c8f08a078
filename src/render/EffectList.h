#pragma once
// CEffectList: the image operations of one enabled layer, in the order of the layer's effects.
// The list owns its operations.
#include "effect/SubEffectInterface.h"
#include "effect/common/FrameParam.h"

#include <cstddef>
#include <deque>
#include <memory>

struct SLayer;
class CRenderResources;

class CEffectList {
public:
    // One operation per enabled effect of the layer; false after logging.
    bool CreateE(const SLayer& layer);
    // Gives each operation its persistent-buffer identifiers, counting on from *nextId.
    bool DecidePBufID(int* nextId);
    // Work buffers layer L of N needs; opCount0 is the operation count of layer 0.
    bool GetMaxBufCntForE(int* count, int L, int N, int opCount0);
    // Renders the layer for the current pass: layerResult receives the layer's output (null when
    // nothing was produced), final the frame's result when this is the top layer.
    bool Memorize(SImageBlock** final, SImageBlock** layerResult, SImageBlock* below,
                  CRenderResources& resources, int L, const FrameParam& fp, bool cpu);

    std::size_t Count() const { return ops_.size(); }
    CSubEffectInterface* At(std::size_t i) const { return ops_[i].get(); }

private:
    std::deque<std::unique_ptr<CSubEffectInterface>> ops_;
};
