#pragma once
// Resize: scales the layer image about its centre by "X(%)" and "Y(%)".
#include "effect/SubEffectInterface.h"
#include "effect/resize/SubEffect_Resize_Pixel.h"
#include "gpu/DeviceApi.h"
#include "model/EffectResize.h"

#include <cstdint>

struct SResizeFactors {
    float sizeX;
    float sizeY;
};

class CSubEffect_Resize final : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 0;
        return true;
    }
    bool Cast(const CEffect* effect) override;
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources* resources, const FrameParam& fp, bool cpu) override;

    // Percent * 0.01 in each direction; a field is scaled about its own centre alike.
    SResizeFactors FactorsFor(const FrameParam& fp);

private:
    CEffectResize effect_;
};

bool SubEffect_Resize_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                   int srcStride, int width, int height, int fieldMode,
                                   gpu::StreamHandle stream, const SResizeFactors& factors,
                                   bool cpu);
