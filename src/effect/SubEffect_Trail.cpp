/*
 * Renders a particle trail in two kernel passes. ParamsFor turns the effect's animated values for
 * one frame into STrailParams: time, field row placement, colour, opacity, and lengths and sizes
 * scaled by the divisor and the aspect ratio. SubEffect_Trail_RenderByCUDA runs Trail_1 from the
 * source into the work buffer. It then runs Trail_2 into the destination, reading both the work
 * buffer and the source at offsets from TrailDriftOffsets, on the CPU or the GPU. RenderOneFrame
 * needs work[0] and logs every parameter when rendering fails.
 */
#include "effect/SubEffect_Trail.h"

#include "effect/CpuYuvaTextures.h"
#include "effect/KernelInfoDef.h"
#include "effect/SubEffectRunners.h"
#include "effect/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"
#include "model/FieldTime.h"

#include <cmath>

VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Trail_1, kernel_SubEffect_Trail_1, KSubEffectTrail1)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Trail_2, kernel_SubEffect_Trail_2, KSubEffectTrail2)

namespace {
// The CPU path passes a null texture; both passes sample with linear filtering and
// normalized-float reads.
STextureRef TrailTextureRef(const CTexture2D* texture, const SFieldView<std::uint8_t>& view) {
    return TextureRefOf(texture, view.base, view.pitchBytes, view.width, view.height,
                        gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                        gpu::TextureReadMode::kNormalizedFloat);
}
// Returned by value, so the source and work buffers each get their own texture object.
CTexture2D TrailTexture() {
    return CTexture2D(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                      gpu::TextureReadMode::kNormalizedFloat);
}
} // namespace

// Uses the same coefficients as ShineColorOf, but each result is masked to its low 8 bits instead
// of clamped, so out-of-range input wraps around. White gives 236, 128, 128; black gives 16, 128,
// 128.
void TrailColorOf(int r, int g, int b, int* y, int* cb, int* cr) {
    // 64-bit intermediates: package values outside 0..255 must not overflow.
    const long long R = r, G = g, B = b;
    *y = static_cast<int>(((47 * R + 157 * G + 16 * B + 4080) / 255) & 0xff);
    *cb = static_cast<int>(((112 * B - 86 * G - 26 * R + 32640) / 255) & 0xff);
    *cr = static_cast<int>(((112 * R - 102 * G - 10 * B + 32640) / 255) & 0xff);
}

// Takes the fractional part of the noise coordinate at time 0 and moves it by 2 against the sign
// of the length. For example, ex 3.25 gives 0.25, which becomes -1.75 for a positive lengthX or
// 2.25 for a negative one; a zero length keeps 0.25. The same is done for y.
void TrailDriftOffsets(const STrailParams& params, float* offsetX, float* offsetY) {
    const float ex = CalcX_forNoise(0.f, params);
    float x = ex - std::floor(ex);
    if (params.lengthX > 0.f)
        x -= 2.f;
    else if (params.lengthX < 0.f)
        x += 2.f;
    const float ey = CalcY_forNoise(0.f, params);
    float y = ey - std::floor(ey);
    if (params.lengthY > 0.f)
        y -= 2.f;
    else if (params.lengthY < 0.f)
        y += 2.f;
    *offsetX = x;
    *offsetY = y;
}

bool SubEffect_Trail_RenderByCUDA(std::uint8_t* dst, int dstStride, std::uint8_t* work,
                                  int workStride, const std::uint8_t* src, int srcStride, int width,
                                  int height, int fieldMode, gpu::StreamHandle stream,
                                  const STrailParams& params, bool cpu) {
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto w = FieldViewOf(work, workStride, width, height, fieldMode);
    const auto s = FieldViewOf(const_cast<std::uint8_t*>(src), srcStride, width, height, fieldMode);

    // Trail_1 writes into the work buffer but takes its size from d; all three views come from the
    // same width, height and field mode. TrailSearchOf fills the rest of the first pass's
    // arguments from the same parameters.
    SSubEffectTrail1Args one;
    one.pDst = reinterpret_cast<SYuva*>(w.base);
    one.dst_stridePer4 = w.pitchBytes / 4;
    one.width = d.width;
    one.height = d.height;
    one.params = params;
    TrailSearchOf(params, &one);

    SSubEffectTrail2Args two;
    two.pDst = reinterpret_cast<SYuva*>(d.base);
    two.dst_stridePer4 = d.pitchBytes / 4;
    two.width = d.width;
    two.height = d.height;
    two.params = params;
    TrailDriftOffsets(params, &two.offsetX_readWork, &two.offsetY_readWork);

    if (cpu) {
        one.texTrail_src = TrailTextureRef(nullptr, s);
        // Trail_1 fetches at texel centres only, where the linear fetch is the texel itself.
        RunCpuRowsWith<KSubEffectTrail1, CpuYuvaPoint>(one);
        two.texTrail_work = TrailTextureRef(nullptr, w);
        two.texTrail_src = TrailTextureRef(nullptr, s);
        RunCpuRowsWith<KSubEffectTrail2, CpuYuvaLinear>(two);
        return true;
    }

    // The source texture stays bound across both launches, since Trail_2 samples it as well; it is
    // unbound last.
    CTexture2D texTrail_src = TrailTexture();
    if (!texTrail_src.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite("Bind @Trail NG", "E", __LINE__);
        return false;
    }
    one.texTrail_src = TrailTextureRef(&texTrail_src, s);
    LaunchShared<KSubEffectTrail1>(kKernel_SubEffect_Trail_1, one, stream);

    // The work buffer is bound as a texture only after Trail_1 has been queued. Both launches go
    // to the same stream, so Trail_2 runs after Trail_1 has written the work buffer.
    CTexture2D texTrail_work = TrailTexture();
    if (!texTrail_work.Bind(w.base, w.width, w.height, w.pitchBytes)) {
        LogWrite("BindWork@Trail NG", "E", __LINE__);
        return false;
    }
    two.texTrail_work = TrailTextureRef(&texTrail_work, w);
    two.texTrail_src = TrailTextureRef(&texTrail_src, s);
    LaunchShared<KSubEffectTrail2>(kKernel_SubEffect_Trail_2, two, stream);
    if (!texTrail_work.Unbind()) {
        LogWrite("UnbindWork@Trail NG", "E", __LINE__);
        return false;
    }
    if (!texTrail_src.Unbind()) {
        LogWrite("Unbind @Trail NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CSubEffect_Trail::Cast(const CEffect* effect) {
    const auto* trail = dynamic_cast<const CEffectTrail*>(effect);
    if (!trail || !trail->CloneEffect(&effect_)) {
        LogWrite("Cast @Trail NG", "E", __LINE__);
        return false;
    }
    return true;
}

// time divides the frame or field time by fps/30: frame 120 gives 60 at 60 fps and 120 at 30 fps.
STrailParams CSubEffect_Trail::ParamsFor(const FrameParam& fp) {
    STrailParams p;
    // Thirtieths of a second; the field second in time lies half a frame later.
    const double frameTime =
        fp.interlaced ? FieldTime(fp.frame, fp.fieldMode, fp.videoType) : fp.frame;
    p.time = static_cast<float>(frameTime) / (static_cast<float>(fp.fps) * (1.f / 30.f));
    // For interlaced video the second field starts one row down, and both fields step two rows.
    p.rowOffset = (fp.interlaced && fp.fieldMode == kFieldModeSecond) ? 1.f : 0.f;
    p.rowScale = fp.interlaced ? 2.f : 1.f;
    const int r = effect_.r.ValueAtField(fp);
    const int g = effect_.g.ValueAtField(fp);
    const int b = effect_.b.ValueAtField(fp);
    TrailColorOf(r, g, b, &p.colorY, &p.colorU, &p.colorV);
    // With specifyRgb at 0, only colorY is replaced by kTrailContentColor; colorU and colorV keep
    // the converted values.
    if (effect_.specifyRgb.ValueAtField(fp) == 0)
        p.colorY = kTrailContentColor;
    // The opacity percentage maps to 0..255, rounded half up: 50 gives 127.5 + 0.5 = 128. The
    // clamp keeps values above 100% or below 0% in range.
    const int opacity = SaturatingTrunc(effect_.opacity.ValueAtField(fp) * 255.f * 0.01f + 0.5f);
    p.opacity = opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
    // The horizontal length and size are divided by the aspect ratio from AspectRatioOf; the
    // vertical ones are not.
    const float aspect = AspectRatioOf(fp);
    p.lengthX = static_cast<float>(ByDivisor(effect_.lengthX.ValueAtField(fp), fp)) / aspect;
    p.lengthY = static_cast<float>(ByDivisor(effect_.lengthY.ValueAtField(fp), fp));
    p.speed = static_cast<float>(ByDivisor(effect_.speed.ValueAtField(fp), fp));
    p.density = effect_.density.ValueAtField(fp);
    p.particleSizeX = static_cast<float>(ByDivisor(effect_.sizeX.ValueAtField(fp), fp)) / aspect;
    p.particleSizeY = static_cast<float>(ByDivisor(effect_.sizeY.ValueAtField(fp), fp));
    return p;
}

bool CSubEffect_Trail::RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                                      CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Trail:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const STrailParams p = ParamsFor(fp);
    // A missing work buffer fails before rendering and takes the same log path as a render
    // failure.
    if (!work || !work[0] ||
        !SubEffect_Trail_RenderByCUDA(dst->data, dst->pitch, work[0]->data, work[0]->pitch,
                                      src->data, src->pitch, dst->width, dst->height, fp.fieldMode,
                                      stream, p, cpu)) {
        LogWrite3(dst->width, dst->height, fp.fieldMode, "RByCuda @Trail:ROneFrm NG", "E",
                  __LINE__);
        LogWrite5(SaturatingTrunc(p.time), SaturatingTrunc(p.rowOffset),
                  SaturatingTrunc(p.rowScale), p.colorY, p.colorU, "params1", "E", __LINE__);
        LogWrite5(p.colorV, p.opacity, SaturatingTrunc(p.lengthX), SaturatingTrunc(p.lengthY),
                  SaturatingTrunc(p.speed), "params2", "E", __LINE__);
        LogWrite3(SaturatingTrunc(p.density), SaturatingTrunc(p.particleSizeX),
                  SaturatingTrunc(p.particleSizeY), "params3", "E", __LINE__);
        return false;
    }
    return true;
}
