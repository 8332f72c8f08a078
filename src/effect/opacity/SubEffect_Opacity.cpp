#include "effect/opacity/SubEffect_Opacity.h"

#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>

VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Opacity, kernel_SubEffect_Opacity, KSubEffectOpacity)

bool SubEffect_Opacity_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                    int srcStride, int width, int height, int fieldMode,
                                    gpu::StreamHandle stream, const SOpacityParams& params,
                                    bool cpu) {
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    // A view without pixels (a one-row image seen as a field) has nothing to render.
    if (d.width <= 0 || d.height <= 0)
        return true;
    SSubEffectOpacityArgs args;
    args.pDst_YUVA = reinterpret_cast<SYuva*>(d.base);
    args.dst_YUVA_stride = d.pitchBytes;
    args.pSrc_YUVA = reinterpret_cast<const SYuva*>(s.base);
    args.src_YUVA_stride = s.pitchBytes;
    args.width = d.width;
    args.height = d.height;
    args.params = params;
    if (cpu) {
        RunCpuRowsWith<KSubEffectOpacity, CpuTextures>(args);
        return true;
    }
    LaunchShared<KSubEffectOpacity>(kKernel_SubEffect_Opacity, args, stream);
    return true;
}

bool CSubEffect_Opacity::Cast(const CEffect* effect) {
    const auto* opacity = dynamic_cast<const CEffectOpacity*>(effect);
    if (!opacity || !opacity->CloneEffect(&effect_)) {
        LogWrite("Cast @Opacity NG", "E", __LINE__);
        return false;
    }
    return true;
}

SOpacityParams CSubEffect_Opacity::ParamsFor(const FrameParam& fp) {
    return SOpacityParams{FiniteOr(effect_.opacity.ValueAtField(fp) * 0.01f, 0.f)};
}

bool CSubEffect_Opacity::RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src,
                                        CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Opacity:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const SOpacityParams params = ParamsFor(fp);
    if (!SubEffect_Opacity_RenderByCUDA(
            dst->data, dst->pitch, src->data, src->pitch, std::min(dst->width, src->width),
            std::min(dst->height, src->height), fp.fieldMode, stream, params, cpu)) {
        LogWrite("RByCuda @Opacity:ROneFrm NG", "E", __LINE__);
        LogWrite1(SaturatingTrunc(params.opacity * 100.f), "params", "E", __LINE__);
        return false;
    }
    return true;
}
