/*
 * Renders a 3D rotation of the image as a projective warp. ParamsFor turns the animated angles,
 * view point and centre into SRotateParams for one frame. RotateHomographyFor then fills the eight
 * homography coefficients from the projected corners. SubEffect_Rotate_RenderByCUDA samples the
 * source through a bilinear texture into the destination, on the CPU or the GPU. RenderOneFrame
 * runs these steps in that order and logs the parameters if any of them fails.
 */
#include "effect/SubEffect_Rotate.h"

#include "effect/CpuYuvaTextures.h"
#include "effect/KernelInfoDef.h"
#include "effect/SubEffectRunners.h"
#include "effect/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>

VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Rotate, kernel_SubEffect_Rotate, KSubEffectRotate)

bool SubEffect_Rotate_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                   int srcStride, int width, int height, int fieldMode,
                                   gpu::StreamHandle stream, const SRotateParams& params,
                                   bool cpu) {
    // Source and destination are cut with the same size and field mode, so the warp reads and
    // writes within one field.
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    // A view without pixels (a one-row image seen as a field) has nothing to render.
    if (d.width <= 0 || d.height <= 0)
        return true;
    SSubEffectRotateArgs args;
    args.pDst = reinterpret_cast<SYuva*>(d.base);
    args.dst_stridePer4 = d.pitchBytes / 4;
    args.width = d.width;
    args.height = d.height;
    args.IsInterlaced = params.isInterlaced;
    args.iH0 = params.homography[0];
    args.iH1 = params.homography[1];
    args.iH2 = params.homography[2];
    args.iH3 = params.homography[3];
    args.iH4 = params.homography[4];
    args.iH5 = params.homography[5];
    args.iH6 = params.homography[6];
    args.iH7 = params.homography[7];
    // The CPU path reads the unbound reference with linear filtering, matching the GPU texture
    // below, so both paths interpolate the same way.
    if (cpu) {
        args.texRotate_src = TextureRefOf(
            nullptr, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
            gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
        RunCpuRowsWith<KSubEffectRotate, CpuYuvaLinear>(args);
        return true;
    }
    CTexture2D texRotate_src(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                             gpu::TextureReadMode::kNormalizedFloat);
    // A failed bind returns before the launch, leaving dst unchanged.
    if (!texRotate_src.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite3(s.width, s.height, s.pitchBytes / 4, "Bind @Rotate NG", "E", __LINE__);
        return false;
    }
    args.texRotate_src = TextureRefOf(
        &texRotate_src, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
        gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
    LaunchShared<KSubEffectRotate>(kKernel_SubEffect_Rotate, args, stream);
    if (!texRotate_src.Unbind()) {
        LogWrite("Unbind @Rotate NG", "E", __LINE__);
        return false;
    }
    return true;
}

// Fills params.homography in place. The first estimate uses corners projected from the angles,
// view distance, centre and aspect ratio; if it fails, the fixed fallback corners let the frame
// render instead of failing. Only when both estimates fail does the frame fail.
bool RotateHomographyFor(SRotateParams& params, int width, int height, float aspectRatio) {
    if (EstimatedHomography(EstimatedPoint(params, width, height, aspectRatio), width, height,
                            params.homography))
        return true;
    // Seen edge-on: the card renders as nothing.
    if (EstimatedHomography(DegenerateViewCorners(), width, height, params.homography))
        return true;
    LogWrite("EstimatedHomography @Rotate:ROneFrm NGx2", "E", __LINE__);
    return false;
}

bool CSubEffect_Rotate::Cast(const CEffect* effect) {
    const auto* rotate = dynamic_cast<const CEffectRotate*>(effect);
    if (!rotate || !rotate->CloneEffect(&effect_)) {
        LogWrite("Cast @Rotate NG", "E", __LINE__);
        return false;
    }
    return true;
}

// half is the larger of width and height times the divisor, halved, plus a margin of 100. For
// 1920x1080 with divisor 1 that is 960 + 100 = 1060. viewPoint is a percentage that adds up to
// twice half: 0 gives 1060, 50 gives 2120, 100 gives 3180, and the result is then divided by the
// divisor.
SRotateParams CSubEffect_Rotate::ParamsFor(const FrameParam& fp, int width, int height) {
    SRotateParams params{};
    params.angleX = effect_.rotateX.ValueAtField(fp);
    params.angleY = effect_.rotateY.ValueAtField(fp);
    params.angleZ = effect_.rotateZ.ValueAtField(fp);
    const double half = std::max(SaturatingTruncD(width * fp.divisor * 0.5),
                                 SaturatingTruncD(height * fp.divisor * 0.5)) +
                        100.0;
    const double viewPoint = effect_.viewPoint.ValueAtField(fp);
    params.viewDistance = SaturatingTruncD((half + 2.0 * half * viewPoint * 0.01) / fp.divisor);
    // The centre offset is converted with ByDivisor and measured from the image middle. width / 2
    // is integer division, so an odd width such as 1921 puts the middle at 960.
    params.centerX = SaturatingTruncD(ByDivisor(effect_.centerX.ValueAtField(fp), fp) + width / 2);
    params.centerY = SaturatingTruncD(ByDivisor(effect_.centerY.ValueAtField(fp), fp) + height / 2);
    params.isInterlaced = fp.interlaced;
    return params;
}

bool CSubEffect_Rotate::RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src,
                                       CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Rotate:ROneFrm NG", "E", __LINE__);
        return false;
    }
    // The parameters, the homography and the warp all use the smaller of the two blocks' sizes.
    const int width = std::min(dst->width, src->width);
    const int height = std::min(dst->height, src->height);
    SRotateParams params = ParamsFor(fp, width, height);
    // RotateHomographyFor must run first, because it fills the homography that the render copies
    // into the kernel arguments. A failure in either step takes the same log path.
    if (!RotateHomographyFor(params, width, height, AspectRatioOf(fp)) ||
        !SubEffect_Rotate_RenderByCUDA(dst->data, dst->pitch, src->data, src->pitch, width, height,
                                       fp.fieldMode, stream, params, cpu)) {
        LogWrite3(width, height, fp.fieldMode, "RByCuda @Rotate:ROneFrm NG", "E", __LINE__);
        // The angles are truncated to integers for the log only.
        LogWrite6(SaturatingTrunc(params.angleX), SaturatingTrunc(params.angleY),
                  SaturatingTrunc(params.angleZ), params.isInterlaced, params.centerX,
                  params.centerY, "params1", "E", __LINE__);
        LogWrite1(params.viewDistance, "params2", "E", __LINE__);
        return false;
    }
    return true;
}
