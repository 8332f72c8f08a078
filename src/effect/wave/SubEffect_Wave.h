#pragma once
// Wave: displaces the columns of the layer image along a sine wave ("Amplitude", "Wave Length",
// "Phase") with an optional shear ("Gradient(deg)" about "Gradient Center").
#include "effect/SubEffectInterface.h"
#include "effect/wave/SubEffect_Wave_Pixel.h"
#include "gpu/DeviceApi.h"
#include "model/EffectWave.h"

#include <cstdint>

class CSubEffect_Wave final : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 0;
        return true;
    }
    bool Cast(const CEffect* effect) override;
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources* resources, const FrameParam& fp, bool cpu) override;

    // The record of one pass for an image of `height` frame rows.
    SWaveParams ParamsFor(const FrameParam& fp, int height);

private:
    CEffectWave effect_;
};

// The Wave of one image (whole-image size, byte strides) on the field view of fieldMode.
bool SubEffect_Wave_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                 int srcStride, int width, int height, int fieldMode,
                                 gpu::StreamHandle stream, const SWaveParams& params, bool cpu);
