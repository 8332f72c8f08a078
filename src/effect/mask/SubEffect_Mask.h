#pragma once
// Mask: cuts the layer image with a rotated rectangle ("Inverse" keeps only the rectangle) whose
// edge is softened by "Edge Blur". Three work images: the hard mask, the mask blurred down the
// columns, the mask blurred along the rows.
#include "effect/SubEffectInterface.h"
#include "effect/mask/SubEffect_Mask_Pixel.h"
#include "gpu/DeviceApi.h"
#include "model/EffectMask.h"

#include <cstdint>

class CSubEffect_Mask final : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 3;
        return true;
    }
    bool Cast(const CEffect* effect) override;
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources* resources, const FrameParam& fp, bool cpu) override;

    // The record of one pass for an image of width x height (frame pixels).
    SMaskParams ParamsFor(const FrameParam& fp, int width, int height);

private:
    CEffectMask effect_;
};

// The Mask of one image (whole-image size, byte strides) on the field view of fieldMode; the
// three work images are written in turn.
bool SubEffect_Mask_RenderByCUDA(std::uint8_t* dst, int dstStride, std::uint8_t* work1,
                                 int work1Stride, std::uint8_t* work2, int work2Stride,
                                 std::uint8_t* work3, int work3Stride, const std::uint8_t* src,
                                 int srcStride, int width, int height, int fieldMode,
                                 gpu::StreamHandle stream, const SMaskParams& params, bool cpu);
