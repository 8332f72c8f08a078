#include "effect/move/SubEffect_Move.h"

#include "effect/common/CpuFastPath.h"
#include "effect/common/CpuYuvaAvx2.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>

VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Move, kernel_SubEffect_Move, KSubEffectMove)

namespace {
// One row of KSubEffectMove, eight pixels per step; the rest of the row by the routine itself.
VMFX_AVX2 void MoveRowAvx2(const SSubEffectMoveArgs& a, int y) {
    SYuva* row = RowOf(a.pDst, a.dst_stridePer4, y);
    const float sy = static_cast<float>(y) - a.params.offsetY;
    const __m256i transparent = avx2::TransparentPixels();
    int x = 0;
    if (!(sy >= 0.f && sy <= static_cast<float>(a.height - 1))) {
        for (; x + 8 <= a.width; x += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), transparent);
    } else {
        const __m256 v = _mm256_set1_ps(sy + 0.5f);
        const __m256 offset = _mm256_set1_ps(a.params.offsetX);
        const __m256 last = _mm256_set1_ps(static_cast<float>(a.width - 1));
        for (; x + 8 <= a.width; x += 8) {
            const __m256 sx = _mm256_sub_ps(avx2::Columns(x), offset);
            const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(sx, _mm256_setzero_ps(), _CMP_GE_OQ),
                                                _mm256_cmp_ps(sx, last, _CMP_LE_OQ));
            __m256i out = transparent;
            if (_mm256_movemask_ps(inside) != 0)
                out = _mm256_blendv_epi8(
                    transparent,
                    avx2::LinearYuva(a.texMove_src, _mm256_add_ps(sx, _mm256_set1_ps(0.5f)), v),
                    _mm256_castps_si256(inside));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), out);
        }
    }
    for (; x < a.width; ++x)
        KSubEffectMove::Pixel<CpuYuvaLinear, ExactMath>(a, x, y);
}

bool MoveRowsFast(const SSubEffectMoveArgs& args) {
    if (!CpuFastPathEnabled() || !avx2::GatherableYuva(args.texMove_src))
        return false;
    tbb::parallel_for(tbb::blocked_range<int>(0, args.height, 8),
                      [&](const tbb::blocked_range<int>& rows) {
                          const SSubEffectMoveArgs local = args; // see RunCpuRowsWith
                          for (int y = rows.begin(); y != rows.end(); ++y)
                              MoveRowAvx2(local, y);
                      });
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
        args.texMove_src = TextureRefOf(
            nullptr, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
            gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
        if (!MoveRowsFast(args))
            RunCpuRowsWith<KSubEffectMove, CpuYuvaLinear>(args);
        return true;
    }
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
