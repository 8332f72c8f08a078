#pragma once
// Move: shifts the layer image by "X(px)" and "Y(px)" (frame pixels) with bilinear resampling.
#include "effect/SubEffectInterface.h"
#include "effect/move/SubEffect_Move_Pixel.h"
#include "gpu/DeviceApi.h"
#include "model/EffectMove.h"

#include <cstdint>

class CSubEffect_Move final : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 0;
        return true;
    }
    bool Cast(const CEffect* effect) override;
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources* resources, const FrameParam& fp, bool cpu) override;

    // The offsets of one pass: frame pixels over the divisor, vertical halved for fields.
    SMoveParams ParamsFor(const FrameParam& fp);

private:
    CEffectMove effect_;
};

// The Move of one image (whole-image size and byte strides) on the field view of fieldMode.
bool SubEffect_Move_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                 int srcStride, int width, int height, int fieldMode,
                                 gpu::StreamHandle stream, const SMoveParams& params, bool cpu);
