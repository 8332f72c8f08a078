/*
 * Runs the KSubEffectWave per-pixel routine from a source image into a destination image. Cast
 * keeps a clone of a CEffectWave. RenderOneFrame then turns that clone's values at the frame into
 * SWaveParams through ParamsFor and passes them, with both images, to SubEffect_Wave_RenderByCUDA.
 * That function fills the routine's argument block on the field view and runs it either over CPU
 * rows or as a GPU launch that reads the source through a linear-filtered texture. Cast must
 * succeed before ParamsFor reads effect_.
 */
#include "effect/SubEffect_Wave.h"

#include "effect/CpuYuvaTextures.h"
#include "effect/KernelInfoDef.h"
#include "effect/SubEffectRunners.h"
#include "effect/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <cmath>

// kKernel_SubEffect_Wave is the launch handle that LaunchShared receives on the GPU path below.
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Wave, kernel_SubEffect_Wave, KSubEffectWave)

namespace {
// ParamsFor multiplies by kPi / 180 to turn gradient degrees into radians.
constexpr float kPi = 3.141593f;
}

bool SubEffect_Wave_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                 int srcStride, int width, int height, int fieldMode,
                                 gpu::StreamHandle stream, const SWaveParams& params, bool cpu) {
    // Both views come from fieldMode, so the routine sees only the chosen field's rows; width,
    // height and pitch below come from the views, not from the arguments.
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    SSubEffectWaveArgs args;
    args.pDst = reinterpret_cast<SYuva*>(d.base);
    // The routine steps in whole SYuva pixels of four bytes: a 7680-byte pitch gives 1920.
    args.dst_stridePer4 = d.pitchBytes / 4;
    args.width = d.width;
    args.height = d.height;
    args.params = params;
    // The tangent is taken once here for every pixel; ParamsFor has already turned the gradient
    // into radians.
    args.tanGradient = std::tan(params.gradient);
    if (cpu) {
        // With cpu set, no texture object is bound; the reference carries the GPU texture's
        // format, linear filter and normalised read, and CpuYuvaLinear samples through it.
        args.texWave_src = TextureRefOf(
            nullptr, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
            gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
        RunCpuRowsWith<KSubEffectWave, CpuYuvaLinear>(args);
        return true;
    }
    CTexture2D texWave_src(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                           gpu::TextureReadMode::kNormalizedFloat);
    if (!texWave_src.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite("Bind @Wave NG", "E", __LINE__);
        return false;
    }
    args.texWave_src = TextureRefOf(
        &texWave_src, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
        gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
    LaunchShared<KSubEffectWave>(kKernel_SubEffect_Wave, args, stream);
    // An Unbind failure returns false even though the kernel has already been launched.
    if (!texWave_src.Unbind()) {
        LogWrite("Unbind @Wave NG", "E", __LINE__);
        return false;
    }
    return true;
}

// A null effect, an effect of another type, or a failed clone is logged and returns false, leaving
// effect_ unchanged by this call.
bool CSubEffect_Wave::Cast(const CEffect* effect) {
    const auto* wave = dynamic_cast<const CEffectWave*>(effect);
    if (!wave || !wave->CloneEffect(&effect_)) {
        LogWrite("Cast @Wave NG", "E", __LINE__);
        return false;
    }
    return true;
}

// Values are read at this field: phase 30 becomes 3, gradient 45 becomes about 0.785 rad, and
// gradientCenter 50 with height 1080 becomes row 540; amplitude and waveLength pass through
// ByDivisor first.
SWaveParams CSubEffect_Wave::ParamsFor(const FrameParam& fp, int height) {
    SWaveParams params;
    params.amplitude = static_cast<float>(ByDivisor(effect_.amplitude.ValueAtField(fp), fp));
    params.waveLength = static_cast<float>(ByDivisor(effect_.waveLength.ValueAtField(fp), fp));
    params.phase = static_cast<float>(effect_.phase.ValueAtField(fp)) * 0.1f;
    params.gradient = effect_.gradient.ValueAtField(fp) * kPi / 180.f;
    params.gradientCenterY =
        effect_.gradientCenter.ValueAtField(fp) * static_cast<float>(height) * 0.01f;
    // Worked case: a 45° gradient has tan 1, which becomes 2 in field rows, so the angle becomes
    // atan 2 ≈ 63.4°; a centre row of 540 becomes 270.
    if (fp.interlaced) {
        // Field rows are two frame rows apart: the same slope is twice as steep in field rows.
        params.amplitude *= 0.5f;
        params.gradient = std::atan(2.f * std::tan(params.gradient));
        params.gradientCenterY *= 0.5f;
    }
    return params;
}

bool CSubEffect_Wave::RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src,
                                     CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    // A stream is needed only on the GPU path; the layer list and render resources are not used.
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Wave:ROneFrm NG", "E", __LINE__);
        return false;
    }
    // Params are sized from the destination's frame height; ParamsFor halves the centre row for
    // fields itself.
    const SWaveParams params = ParamsFor(fp, dst->height);
    if (!SubEffect_Wave_RenderByCUDA(dst->data, dst->pitch, src->data, src->pitch, dst->width,
                                     dst->height, fp.fieldMode, stream, params, cpu)) {
        LogWrite("RByCuda @Wave:ROneFrm NG", "E", __LINE__);
        // On failure the five parameters are logged as saturated integers, so nonfinite or huge
        // values still print.
        LogWrite5(SaturatingTrunc(params.amplitude), SaturatingTrunc(params.waveLength),
                  SaturatingTrunc(params.phase), SaturatingTrunc(params.gradient),
                  SaturatingTrunc(params.gradientCenterY), "params", "E", __LINE__);
        return false;
    }
    return true;
}
