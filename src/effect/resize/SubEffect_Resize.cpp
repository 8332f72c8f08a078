/*
 * Renders Resize either on the host or on a GPU stream. RenderOneFrame fetches a stream for the
 * GPU path and turns the X and Y percentages into factors. It then passes the smaller of the dst
 * and src sizes to SubEffect_Resize_RenderByCUDA, which narrows both images to the field view of
 * fieldMode. On the CPU a separable path precomputes per-column and per-row taps, and the
 * per-pixel routine runs row by row when that path refuses. On the GPU the source is bound to a
 * linear, normalised texture around one kernel launch.
 */
#include "effect/resize/SubEffect_Resize.h"

#include "effect/common/CpuFastPath.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SeparableBilinear.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>

// Registers the kernel for KSubEffectResize under the name that the GPU launch below uses.
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Resize, kernel_SubEffect_Resize, KSubEffectResize)

namespace {
// Passed together with &a to RunSeparableBilinear, which hands the args back through the void
// pointer so the exact CPU routine can run.
void ResizePixel(const void* args, int x, int y) {
    KSubEffectResize::Pixel<CpuYuvaLinear, ExactMath>(
        *static_cast<const SSubEffectResizeArgs*>(args), x, y);
}

// The scale is separable: a column's source position depends on x alone, a row's on y alone.
bool ResizeRowsFast(const SSubEffectResizeArgs& a) {
    const STextureRef& t = a.texResize_src;
    // Refuses when the fast path is switched off or a factor is 0, since the routine then writes
    // only transparent pixels. It also refuses when the texture size differs from the view size,
    // because the taps are built from the view size.
    if (!CpuFastPathEnabled() || a.sizeX == 0.f || a.sizeY == 0.f || t.width != a.width ||
        t.height != a.height)
        return false;
    const float w = static_cast<float>(a.width);
    const float h = static_cast<float>(a.height);
    const SSeparableTaps taps = SeparableTapsScratch(a.width, a.height);
    // The routine's source position of a column and of a row, and its inside test.
    for (int x = 0; x < a.width; ++x) {
        // Uses the routine's own formula. With width 100 and sizeX 2, column 0 maps to 0 - (0.5 -
        // 1) * 50 = 25 and column 50 maps to 50, so the centre stays put and only the middle half
        // of the source fills the view.
        const float sx = ExactMath::Div(static_cast<float>(x), a.sizeX) -
                         (ExactMath::Rcp(a.sizeX) - 1.f) * w / 2.f;
        // The inside flag repeats the routine's test, so a NaN position also counts as outside
        // here.
        SetSeparableTaps(taps.columns, x, sx, sx >= 0.f && sx < w, t.width);
    }
    for (int y = 0; y < a.height; ++y) {
        const float sy = ExactMath::Div(static_cast<float>(y), a.sizeY) -
                         (ExactMath::Rcp(a.sizeY) - 1.f) * h / 2.f;
        SetSeparableTaps(taps.rows, y, sy, sy >= 0.f && sy < h, t.height);
    }
    RunSeparableBilinear(a.pDst, a.dst_stridePer4, a.width, a.height, t, taps, &ResizePixel, &a);
    return true;
}
} // namespace

bool SubEffect_Resize_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                   int srcStride, int width, int height, int fieldMode,
                                   gpu::StreamHandle stream, const SResizeFactors& factors,
                                   bool cpu) {
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    // A view without pixels (a one-row image seen as a field) has nothing to render.
    if (d.width <= 0 || d.height <= 0)
        return true;
    SSubEffectResizeArgs args;
    args.pDst = reinterpret_cast<SYuva*>(d.base);
    // The routine's stride counts four-byte YUVA elements, so the byte pitch is divided by 4.
    args.dst_stridePer4 = d.pitchBytes / 4;
    args.width = d.width;
    args.height = d.height;
    args.sizeX = factors.sizeX;
    args.sizeY = factors.sizeY;
    if (cpu) {
        // On the CPU the texture reference only describes the source memory and carries no device
        // handle.
        args.texResize_src = TextureRefOf(
            nullptr, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
            gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
        // Whatever the separable path refuses goes through the per-pixel routine row by row with
        // the same linear reads.
        if (!ResizeRowsFast(args))
            RunCpuRowsWith<KSubEffectResize, CpuYuvaLinear>(args);
        return true;
    }
    CTexture2D texResize_src(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                             gpu::TextureReadMode::kNormalizedFloat);
    // A failed bind logs the source size and its pitch in elements, then returns false before
    // anything is launched.
    if (!texResize_src.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite3(s.width, s.height, s.pitchBytes / 4, "Bind @Resize NG", "E", __LINE__);
        return false;
    }
    args.texResize_src = TextureRefOf(
        &texResize_src, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
        gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
    // The kernel is queued on stream, and the texture is unbound right after the launch call.
    LaunchShared<KSubEffectResize>(kKernel_SubEffect_Resize, args, stream);
    // A failed unbind fails the whole render even though the kernel was already launched.
    if (!texResize_src.Unbind()) {
        LogWrite("Unbind @Resize NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CSubEffect_Resize::Cast(const CEffect* effect) {
    // dynamic_cast yields null for an effect of another type. That case and a failed clone are
    // both logged and reported as false.
    const auto* resize = dynamic_cast<const CEffectResize*>(effect);
    if (!resize || !resize->CloneEffect(&effect_)) {
        LogWrite("Cast @Resize NG", "E", __LINE__);
        return false;
    }
    return true;
}

SResizeFactors CSubEffect_Resize::FactorsFor(const FrameParam& fp) {
    // Each value is taken at the field that fp names. X = 50 and Y = 200 give factors 0.5 and 2.
    return SResizeFactors{effect_.x.ValueAtField(fp) * 0.01f, effect_.y.ValueAtField(fp) * 0.01f};
}

bool CSubEffect_Resize::RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src,
                                       CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    // A stream is fetched only for the GPU path; the CPU path keeps nullptr.
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Resize:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const SResizeFactors factors = FactorsFor(fp);
    // Taking the minimum of the dst and src sizes keeps both images from being read or written
    // past their own extent.
    if (!SubEffect_Resize_RenderByCUDA(
            dst->data, dst->pitch, src->data, src->pitch, std::min(dst->width, src->width),
            std::min(dst->height, src->height), fp.fieldMode, stream, factors, cpu)) {
        LogWrite("RByCuda @Resize:ROneFrm NG", "E", __LINE__);
        // The factors are logged truncated to integers, so a factor of 0.5 shows as 0.
        LogWrite2(SaturatingTrunc(factors.sizeX), SaturatingTrunc(factors.sizeY), "params", "E",
                  __LINE__);
        return false;
    }
    return true;
}
