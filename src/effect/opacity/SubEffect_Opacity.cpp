#include "effect/opacity/SubEffect_Opacity.h"

#include "effect/common/CpuFastPath.h"
#include "effect/common/CpuYuvaAvx2.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>
#include <cmath>

VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Opacity, kernel_SubEffect_Opacity, KSubEffectOpacity)

namespace {
// Eight components of one kind of lane pattern: float(c - centre) * k + bias, at most 255,
// truncated.
VMFX_AVX2 inline __m256i OpacityOf8(__m128i bytes, __m256i centre, __m256 k, __m256 bias,
                                    __m256 top) {
    const __m256 c = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_cvtepu8_epi32(bytes), centre));
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_add_ps(_mm256_mul_ps(c, k), bias), top));
}

// One row of KSubEffectOpacity, eight pixels (32 components) per step. Every component goes
// through the routine's own formula, float(c - centre) * k + (centre + 0.5), lane by lane; the
// clamp at 0 is the unsigned saturation of the packs (the truncation of a value below 0 is 0 or
// negative, and -inf gives INT_MIN), the clamp at 255 an explicit min, so the bytes are the
// routine's.
VMFX_AVX2 void OpacityRowAvx2(const SSubEffectOpacityArgs& a, int y) {
    const SYuva* src = ByteRowOf(a.pSrc_YUVA, a.src_YUVA_stride, y);
    SYuva* dst = ByteRowOf(a.pDst_YUVA, a.dst_YUVA_stride, y);
    const __m256i centre = _mm256_setr_epi32(16, 128, 128, 0, 16, 128, 128, 0);
    const __m256 bias = _mm256_setr_ps(16.5f, 128.5f, 128.5f, 0.5f, 16.5f, 128.5f, 128.5f, 0.5f);
    const __m256 k = _mm256_set1_ps(a.params.opacity);
    const __m256 top = _mm256_set1_ps(255.f);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 8 <= a.width; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m128i low = _mm256_castsi256_si128(p);
        const __m128i high = _mm256_extracti128_si256(p, 1);
        const __m256i c0 = OpacityOf8(low, centre, k, bias, top);
        const __m256i c1 = OpacityOf8(_mm_srli_si128(low, 8), centre, k, bias, top);
        const __m256i c2 = OpacityOf8(high, centre, k, bias, top);
        const __m256i c3 = OpacityOf8(_mm_srli_si128(high, 8), centre, k, bias, top);
        const __m256i packed =
            _mm256_packus_epi16(_mm256_packus_epi32(c0, c1), _mm256_packus_epi32(c2, c3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x),
                            _mm256_permutevar8x32_epi32(packed, order));
    }
    for (; x < a.width; ++x)
        KSubEffectOpacity::Pixel<CpuTextures, ExactMath>(a, x, y);
}

bool OpacityRowsFast(const SSubEffectOpacityArgs& args) {
    // An infinite factor makes 0 * inf = NaN, which the routine clamps to 0 and min() to 255.
    if (!CpuFastPathEnabled() || !std::isfinite(args.params.opacity))
        return false;
    tbb::parallel_for(tbb::blocked_range<int>(0, args.height, 8),
                      [&](const tbb::blocked_range<int>& rows) {
                          const SSubEffectOpacityArgs local = args; // see RunCpuRowsWith
                          for (int y = rows.begin(); y != rows.end(); ++y)
                              OpacityRowAvx2(local, y);
                      });
    return true;
}
} // namespace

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
        if (!OpacityRowsFast(args))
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
