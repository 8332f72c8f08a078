/*
 * Shifts an image by a sub-pixel offset for the Move effect. RenderOneFrame takes the offsets from
 * the effect's X and Y at this field, and SubEffect_Move_RenderByCUDA renders the field view of
 * fieldMode. It uses the bilinear pixel routine KSubEffectMove on the GPU, separable taps on the
 * CPU, or the generic CPU runner when the taps path declines. Each destination pixel is written
 * from the source, so the destination's earlier content is never read.
 */
#include "effect/move/SubEffect_Move.h"

#include "effect/common/CpuFastPath.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SeparableBilinear.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>

VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Move, kernel_SubEffect_Move, KSubEffectMove)

namespace {
// Adapts the pixel routine to an untyped argument pointer so that RunSeparableBilinear can call
// it. It uses the same CpuYuvaLinear texture that the generic runner is given below.
void MovePixel(const void* args, int x, int y) {
    KSubEffectMove::Pixel<CpuYuvaLinear, ExactMath>(*static_cast<const SSubEffectMoveArgs*>(args),
                                                    x, y);
}

// The shift is separable: a column's source position depends on x alone, a row's on y alone.
bool MoveRowsFast(const SSubEffectMoveArgs& a) {
    const STextureRef& t = a.texMove_src;
    // Declines when the fast path is off or the texture's size differs from the view's, since the
    // taps index source columns and rows by the view's own coordinates.
    if (!CpuFastPathEnabled() || t.width != a.width || t.height != a.height)
        return false;
    const SSeparableTaps taps = SeparableTapsScratch(a.width, a.height);
    // The routine's source position of a column and of a row, and its inside test.
    for (int x = 0; x < a.width; ++x) {
        // Same expression as in the pixel routine. For example, offsetX = 2.5 gives sx = -2.5 at x
        // = 0, which is outside, and sx = 0.5 at x = 3, between columns 0 and 1. A NaN position
        // fails the test.
        const float sx = static_cast<float>(x) - a.params.offsetX;
        SetSeparableTaps(taps.columns, x, sx, sx >= 0.f && sx <= static_cast<float>(a.width - 1),
                         t.width);
    }
    // A pixel is inside exactly when both its column and its row are, so the per-pixel inside test
    // splits into these two loops.
    for (int y = 0; y < a.height; ++y) {
        const float sy = static_cast<float>(y) - a.params.offsetY;
        SetSeparableTaps(taps.rows, y, sy, sy >= 0.f && sy <= static_cast<float>(a.height - 1),
                         t.height);
    }
    RunSeparableBilinear(a.pDst, a.dst_stridePer4, a.width, a.height, t, taps, &MovePixel, &a);
    return true;
}
} // namespace

bool SubEffect_Move_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                 int srcStride, int width, int height, int fieldMode,
                                 gpu::StreamHandle stream, const SMoveParams& params, bool cpu) {
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    // A view without pixels (a one-row image seen as a field) has nothing to render.
    if (d.width <= 0 || d.height <= 0)
        return true;
    SSubEffectMoveArgs args;
    args.pDst = reinterpret_cast<SYuva*>(d.base);
    args.dst_stridePer4 = d.pitchBytes / 4;
    args.width = d.width;
    args.height = d.height;
    args.params = params;
    if (cpu) {
        // CPU path: a linear-filtered reference without a CTexture2D, holding the source address,
        // pitch and size.
        args.texMove_src = TextureRefOf(
            nullptr, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
            gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
        if (!MoveRowsFast(args))
            RunCpuRowsWith<KSubEffectMove, CpuYuvaLinear>(args);
        return true;
    }
    // GPU path: the source is bound to a linear-filtered texture read as normalised floats, then
    // unbound after the launch. A bind failure returns false before the launch, so nothing is
    // written.
    CTexture2D texMove_src(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                           gpu::TextureReadMode::kNormalizedFloat);
    if (!texMove_src.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite3(s.width, s.height, s.pitchBytes / 4, "Bind @Move NG", "E", __LINE__);
        return false;
    }
    args.texMove_src = TextureRefOf(
        &texMove_src, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
        gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
    LaunchShared<KSubEffectMove>(kKernel_SubEffect_Move, args, stream);
    if (!texMove_src.Unbind()) {
        LogWrite("Unbind @Move NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CSubEffect_Move::Cast(const CEffect* effect) {
    // A null effect, an effect of another type and a failed clone are all reported as a cast
    // failure.
    const auto* move = dynamic_cast<const CEffectMove*>(effect);
    if (!move || !move->CloneEffect(&effect_)) {
        LogWrite("Cast @Move NG", "E", __LINE__);
        return false;
    }
    return true;
}

SMoveParams CSubEffect_Move::ParamsFor(const FrameParam& fp) {
    SMoveParams params;
    params.offsetX = static_cast<float>(ByDivisor(effect_.x.ValueAtField(fp), fp));
    params.offsetY = static_cast<float>(ByDivisor(effect_.y.ValueAtField(fp), fp));
    // A field has half the frame's rows, so an offset of 10 frame rows moves an interlaced field
    // by 5.
    if (fp.interlaced)
        params.offsetY *= 0.5f;
    return params;
}

bool CSubEffect_Move::RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src,
                                     CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Move:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const SMoveParams params = ParamsFor(fp);
    // Only the area that both images cover is rendered; the log below reports the destination's
    // full size.
    if (!SubEffect_Move_RenderByCUDA(
            dst->data, dst->pitch, src->data, src->pitch, std::min(dst->width, src->width),
            std::min(dst->height, src->height), fp.fieldMode, stream, params, cpu)) {
        LogWrite3(dst->width, dst->height, fp.fieldMode, "RByCuda @Move:ROneFrm NG", "E", __LINE__);
        LogWrite2(SaturatingTrunc(params.offsetX), SaturatingTrunc(params.offsetY), "params", "E",
                  __LINE__);
        return false;
    }
    return true;
}
