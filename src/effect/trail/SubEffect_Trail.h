#pragma once
// Trail: a streak of flickering particles behind the opaque parts of the layer, pointing away
// from "Length X (px)" / "Length Y (px)" and drifting along it at "Speed"; the particles take the
// trailed content's colour or the "R", "G", "B" colour and lie behind the image. One work image
// holds the particles between the two kernels.
#include "effect/SubEffectInterface.h"
#include "effect/trail/SubEffect_Trail_Pixel.h"
#include "gpu/DeviceApi.h"
#include "model/EffectTrail.h"

#include <cstdint>

class CSubEffect_Trail final : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 1;
        return true;
    }
    bool Cast(const CEffect* effect) override;
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources* resources, const FrameParam& fp, bool cpu) override;

    STrailParams ParamsFor(const FrameParam& fp);

private:
    CEffectTrail effect_;
};

// Studio-range BT.709 luma and chroma of an RGB colour, integer arithmetic, low 8 bits kept.
void TrailColorOf(int r, int g, int b, int* y, int* cb, int* cr);

// The sub-pixel drift of the particle image for a pass (host, once per frame).
void TrailDriftOffsets(const STrailParams& params, float* offsetX, float* offsetY);

// The Trail of one image (whole-image size, byte strides) on the field view of fieldMode.
bool SubEffect_Trail_RenderByCUDA(std::uint8_t* dst, int dstStride, std::uint8_t* work,
                                  int workStride, const std::uint8_t* src, int srcStride, int width,
                                  int height, int fieldMode, gpu::StreamHandle stream,
                                  const STrailParams& params, bool cpu);
