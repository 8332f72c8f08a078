#pragma once
// 3D Rotate: turns the layer image as a flat card about "CenterX"/"CenterY" by "X(deg)",
// "Y(deg)" and "Z(deg)" and views it in perspective from "ViewPoint(%)".
#include "effect/SubEffectInterface.h"
#include "effect/rotate/RotateHomography.h"
#include "effect/rotate/SubEffect_Rotate_Pixel.h"
#include "gpu/DeviceApi.h"
#include "model/EffectRotate.h"

#include <cstdint>

class CSubEffect_Rotate final : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 0;
        return true;
    }
    bool Cast(const CEffect* effect) override;
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources* resources, const FrameParam& fp, bool cpu) override;

    // Angles, view distance and centre of one pass for a width x height image (frame rows),
    // homography not yet filled in.
    SRotateParams ParamsFor(const FrameParam& fp, int width, int height);

private:
    CEffectRotate effect_;
};

// Fills params.homography; a degenerate view falls back to the far-away square. False (logged)
// only when that fails too.
bool RotateHomographyFor(SRotateParams& params, int width, int height, float aspectRatio);

// The Rotate of one image (whole-image size, byte strides) on the field view of fieldMode.
bool SubEffect_Rotate_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                   int srcStride, int width, int height, int fieldMode,
                                   gpu::StreamHandle stream, const SRotateParams& params, bool cpu);
