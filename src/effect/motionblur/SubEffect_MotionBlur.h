#pragma once
// After Image and Motion Blur: mixes each new frame with the operation's own previous result,
// kept in its persistent buffer, so that moving content leaves a fading trail. Each FieldMode
// keeps its own trail; any jump in the frame order starts afresh from the plain source.
#include "effect/SubEffectInterface.h"
#include "effect/motionblur/MotionBlurCacheState.h"
#include "effect/motionblur/SubEffect_MotionBlur_Pixel.h"
#include "gpu/DeviceApi.h"
#include "model/EffectMotionBlur.h"

#include <cstdint>

class CSubEffect_MotionBlur final : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 0;
        return true;
    }
    // Claims one persistent buffer: the first free identifier.
    bool DecidePBufID(int* count, int firstFree) override {
        *count = 1;
        pBufId_ = firstFree;
        return true;
    }
    int GetPBufID() override { return pBufId_; }
    // Accepts After Image (normal mode) and Motion Blur (premultiply mode).
    bool Cast(const CEffect* effect) override;
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources* resources, const FrameParam& fp, bool cpu) override;

    SMotionBlurParams ParamsFor(const FrameParam& fp);
    const CMotionBlurCacheState& CacheState() const { return cacheState_; }

private:
    CEffectMotionBlur afterImage_;
    CEffectMotionBlurPreMultiply motionBlur_;
    int preMultiplyMode_ = 0;
    int pBufId_ = -1;
    CMotionBlurCacheState cacheState_;
};

// One pass on the field view of fieldMode; dst holds the previous result of *previousIndex.
// A previous result that is not of frameIndex - 1 (or a weight of 0 or less) starts afresh
// with a copy of the source. *previousIndex receives frameIndex on success.
bool SubEffect_MotionBlur_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                       int srcStride, int width, int height, int fieldMode,
                                       gpu::StreamHandle stream, const SMotionBlurParams& params,
                                       int frameIndex, int* previousIndex, bool cpu);
