/*
 * Declares the Opacity sub-effect. It asks for no work buffers and keeps its own copy of the
 * effect model in effect_. ParamsFor turns a frame's parameters into the SOpacityParams that the
 * pixel routine reads. The free render function takes byte strides, a field mode, a GPU stream and
 * a flag that chooses the host path.
 */
#pragma once
// Opacity: fades the whole layer image by "Opacity(%)".
#include "effect/SubEffectInterface.h"
#include "effect/opacity/SubEffect_Opacity_Pixel.h"
#include "gpu/DeviceApi.h"
#include "model/EffectOpacity.h"

#include <cstdint>

class CSubEffect_Opacity final : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 0;
        return true;
    }
    bool Cast(const CEffect* effect) override;
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources* resources, const FrameParam& fp, bool cpu) override;

    // "Opacity(%)" * 0.01; a value that is not finite fades to nothing.
    SOpacityParams ParamsFor(const FrameParam& fp);

private:
    CEffectOpacity effect_;
};

bool SubEffect_Opacity_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                    int srcStride, int width, int height, int fieldMode,
                                    gpu::StreamHandle stream, const SOpacityParams& params,
                                    bool cpu);
