#pragma once
// Blur (Average) and Blur: a separable box blur of the layer image, applied once ("Blur
// (Average)") or twice ("Blur", a tent-shaped kernel). Radii "X(px)" and "Y(px)" in frame pixels.
#include "effect/SubEffectInterface.h"
#include "gpu/DeviceApi.h"
#include "model/EffectBlurAverage.h"

#include <cstdint>

// Radii of one pass.
struct SBlurRadii {
    int radiusX;
    int radiusY;
};

class CSubEffect_BlurAverage final : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 1;
        return true;
    }
    bool Cast(const CEffect* effect) override;
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources* resources, const FrameParam& fp, bool cpu) override;

    // round(value / divisor) with halves up; the vertical radius halved (rounded up) for fields.
    SBlurRadii RadiiFor(const FrameParam& fp);
    int ApplyCount() const { return applyCount_; }

private:
    CEffectBlurAverage effect_;
    int applyCount_ = 1;
};

// The YUVA blur of one image (whole-image size, byte strides) on the field view of fieldMode;
// work is an image of the same size. applyCount 1 or 2.
bool SubEffect_BlurAverage_RenderByCUDA(std::uint8_t* dst, int dstStride, std::uint8_t* work,
                                        int workStride, const std::uint8_t* src, int srcStride,
                                        int width, int height, int fieldMode,
                                        gpu::StreamHandle stream, int radiusX, int radiusY,
                                        int applyCount, bool cpu);
