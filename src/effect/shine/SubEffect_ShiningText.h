#pragma once
// Shine: pixels that count as text (opaque enough, straight luma at least "Threshold") are
// brightened and tinted towards the shine colour ("R", "G", "B"), and a halo of that colour
// spreads from them over the transparent surroundings ("Radius(px)", "Brightness(%)"). Six
// kernels in order over three work images, with the float blur for the glow.
#include "effect/SubEffectInterface.h"
#include "effect/shine/SubEffect_ShiningText_Pixel.h"
#include "gpu/DeviceApi.h"
#include "model/EffectShiningText.h"

#include <cstdint>

class CSubEffect_ShiningText final : public CSubEffectInterface {
public:
    bool GetWorkBufCount(int* count) override {
        *count = 3;
        return true;
    }
    bool Cast(const CEffect* effect) override;
    bool RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                        CRenderResources* resources, const FrameParam& fp, bool cpu) override;

private:
    CEffectShiningText effect_;
};

// The shine colour as the two equal pixels of one YUYV pair: studio-range BT.709, integer
// arithmetic; chroma clamped to 0..255.
void ShineColorOf(int r, int g, int b, int* y, int* cb, int* cr);

// The six steps, each on the field view of fieldMode; planes are pointer and byte stride of the
// whole image (width x height). cpu runs the step at once as a parallel row loop.
bool CSubEffect_ShiningText_JudgeTextOrNoTextPixels(int* dst, int dstStride,
                                                    const std::uint8_t* srcYuva, int srcStride,
                                                    int width, int height, int fieldMode,
                                                    gpu::StreamHandle stream, int yThreshold,
                                                    int alpha8Threshold, bool cpu);
bool CSubEffect_ShiningText_SetBrightPixelsOnTextPixels_andSetDrakPixelsOnNoTextPixels(
    float* dst, int dstStride, const int* textFlags, int textFlagsStride, int width, int height,
    int fieldMode, gpu::StreamHandle stream, bool cpu);
bool CSubEffect_ShiningText_ClipAndEmphasizeBrightness(float* srcDst, int srcDstStride, int width,
                                                       int height, int fieldMode,
                                                       gpu::StreamHandle stream, float low,
                                                       float high, bool cpu);
bool CSubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels(
    int* dst, int dstStride, const std::uint8_t* srcYuva, int srcStride, int width, int height,
    int fieldMode, gpu::StreamHandle stream, int alpha8Threshold, bool cpu);
bool CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha(
    std::uint8_t* dstYuva, int dstStride, const std::uint8_t* srcYuva, int srcStride,
    const float* brightness, int brightnessStride, const int* textFlags, int textFlagsStride,
    const int* transparentFlags, int transparentFlagsStride, int width, int height, int fieldMode,
    gpu::StreamHandle stream, const SShiningTextParams_ApplyBrightnessToResultYUYVAndAlpha& params,
    bool cpu);
