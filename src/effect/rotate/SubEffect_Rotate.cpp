/*
 * Renders 3D Rotate either on the host or on a GPU stream. RenderOneFrame clips the size to the
 * smaller of dst and src, builds the angles, view distance and centre with ParamsFor, and solves
 * the homography with RotateHomographyFor. It then passes everything to
 * SubEffect_Rotate_RenderByCUDA, which narrows both images to the field view. On the CPU an AVX2
 * row routine that mirrors ProjectiveTransformation handles eight pixels per step when it can, and
 * the scalar routine runs row by row otherwise. On the GPU the source is bound as a linear texture
 * around one kernel launch.
 */
#include "effect/rotate/SubEffect_Rotate.h"

#include "effect/common/CpuFastPath.h"
#include "effect/common/CpuYuvaAvx2.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>

// Registers the kernel for KSubEffectRotate under the name that the GPU launch uses.
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Rotate, kernel_SubEffect_Rotate, KSubEffectRotate)

namespace {
// One row of KSubEffectRotate (ProjectiveTransformation with ExactMath), eight pixels per step;
// the rest of the row by the routine itself.
VMFX_AVX2 void RotateRowAvx2(const SSubEffectRotateArgs& a, int y) {
    SYuva* row = RowOf(a.pDst, a.dst_stridePer4, y);
    const __m256i transparent = avx2::TransparentPixels();
    const __m256 zero = _mm256_setzero_ps();
    const __m256 half = _mm256_set1_ps(0.5f);
    // Interlaced views map field row y to frame row 2y, as ProjectiveTransformation does. The y
    // terms of the homography are constant along the row, so they are computed once.
    const __m256 fy = _mm256_set1_ps(static_cast<float>(a.IsInterlaced ? 2 * y : y));
    const __m256 h1y = _mm256_mul_ps(_mm256_set1_ps(a.iH1), fy);
    const __m256 h4y = _mm256_mul_ps(_mm256_set1_ps(a.iH4), fy);
    const __m256 h7y = _mm256_mul_ps(_mm256_set1_ps(a.iH7), fy);
    const __m256 width = _mm256_set1_ps(static_cast<float>(a.width));
    const __m256 height = _mm256_set1_ps(static_cast<float>(a.height));
    int x = 0;
    for (; x + 8 <= a.width; x += 8) {
        const __m256 fx = avx2::Columns(x);
        __m256 d = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(a.iH6), fx), h7y),
                                 _mm256_set1_ps(1.f));
        // A denominator of exactly 0 becomes 1e-5, as in the scalar routine, so such a lane does
        // not divide by zero.
        d = _mm256_blendv_ps(d, _mm256_set1_ps(1e-5f), _mm256_cmp_ps(d, zero, _CMP_EQ_OQ));
        const __m256 sx = _mm256_div_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(a.iH0), fx), h1y),
                          _mm256_set1_ps(a.iH2)),
            d);
        __m256 sy = _mm256_div_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(a.iH3), fx), h4y),
                          _mm256_set1_ps(a.iH5)),
            d);
        if (a.IsInterlaced)
            sy = _mm256_div_ps(sy, _mm256_set1_ps(2.f));
        // The ordered comparisons are false for NaN, so a NaN position counts as outside, as in
        // the routine.
        const __m256 inside = _mm256_and_ps(
            _mm256_and_ps(_mm256_cmp_ps(sx, zero, _CMP_GE_OQ), _mm256_cmp_ps(sy, zero, _CMP_GE_OQ)),
            _mm256_and_ps(_mm256_cmp_ps(sx, width, _CMP_LT_OQ),
                          _mm256_cmp_ps(sy, height, _CMP_LT_OQ)));
        __m256i out = transparent;
        // When all eight lanes are outside, the step skips the texture reads and stores eight
        // transparent pixels.
        if (_mm256_movemask_ps(inside) != 0)
            out = _mm256_blendv_epi8(
                transparent,
                avx2::LinearYuva(a.texRotate_src, _mm256_add_ps(sx, half), _mm256_add_ps(sy, half)),
                _mm256_castps_si256(inside));
        // The store is unaligned because a row can start at any four-byte boundary.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), out);
    }
    // Columns left over when the width is not a multiple of 8 go through the scalar routine.
    for (; x < a.width; ++x)
        KSubEffectRotate::Pixel<CpuYuvaLinear, ExactMath>(a, x, y);
}

bool RotateRowsFast(const SSubEffectRotateArgs& args) {
    // Refuses when the fast path is switched off or the AVX2 gather cannot read the source
    // texture; the caller then runs the plain per-row routine.
    if (!CpuFastPathEnabled() || !avx2::GatherableYuva(args.texRotate_src))
        return false;
    // Rows run in parallel in chunks of 8. Each row writes only its own destination row.
    tbb::parallel_for(tbb::blocked_range<int>(0, args.height, 8),
                      [&](const tbb::blocked_range<int>& rows) {
                          const SSubEffectRotateArgs local = args; // see RunCpuRowsWith
                          for (int y = rows.begin(); y != rows.end(); ++y)
                              RotateRowAvx2(local, y);
                      });
    return true;
}
} // namespace

bool SubEffect_Rotate_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                   int srcStride, int width, int height, int fieldMode,
                                   gpu::StreamHandle stream, const SRotateParams& params,
                                   bool cpu) {
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    // A view without pixels (a one-row image seen as a field) has nothing to render.
    if (d.width <= 0 || d.height <= 0)
        return true;
    SSubEffectRotateArgs args;
    args.pDst = reinterpret_cast<SYuva*>(d.base);
    // The pixel routine's stride counts four-byte YUVA elements, so the byte pitch is divided by
    // 4.
    args.dst_stridePer4 = d.pitchBytes / 4;
    args.width = d.width;
    args.height = d.height;
    // The homography is solved in frame rows, and this flag makes the routine map field rows to
    // frame rows.
    args.IsInterlaced = params.isInterlaced;
    args.iH0 = params.homography[0];
    args.iH1 = params.homography[1];
    args.iH2 = params.homography[2];
    args.iH3 = params.homography[3];
    args.iH4 = params.homography[4];
    args.iH5 = params.homography[5];
    args.iH6 = params.homography[6];
    args.iH7 = params.homography[7];
    if (cpu) {
        // On the CPU the texture reference only describes the source memory and carries no device
        // handle.
        args.texRotate_src = TextureRefOf(
            nullptr, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
            gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
        if (!RotateRowsFast(args))
            RunCpuRowsWith<KSubEffectRotate, CpuYuvaLinear>(args);
        return true;
    }
    CTexture2D texRotate_src(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                             gpu::TextureReadMode::kNormalizedFloat);
    // A failed bind logs the source size and its pitch in elements, then returns false before
    // anything is launched.
    if (!texRotate_src.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite3(s.width, s.height, s.pitchBytes / 4, "Bind @Rotate NG", "E", __LINE__);
        return false;
    }
    args.texRotate_src = TextureRefOf(
        &texRotate_src, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
        gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
    LaunchShared<KSubEffectRotate>(kKernel_SubEffect_Rotate, args, stream);
    // A failed unbind fails the render even though the kernel was already queued on stream.
    if (!texRotate_src.Unbind()) {
        LogWrite("Unbind @Rotate NG", "E", __LINE__);
        return false;
    }
    return true;
}

// The first solve uses the projected corners. When it fails on a vanishing or NaN pivot, as for a
// card seen edge-on, the far-away square is solved instead. On success params.homography holds h0
// .. h7 for the render.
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
    // dynamic_cast yields null for an effect of another type. That case and a failed clone are
    // both logged and reported as false.
    if (!rotate || !rotate->CloneEffect(&effect_)) {
        LogWrite("Cast @Rotate NG", "E", __LINE__);
        return false;
    }
    return true;
}

SRotateParams CSubEffect_Rotate::ParamsFor(const FrameParam& fp, int width, int height) {
    SRotateParams params{};
    params.angleX = effect_.rotateX.ValueAtField(fp);
    params.angleY = effect_.rotateY.ValueAtField(fp);
    params.angleZ = effect_.rotateZ.ValueAtField(fp);
    // half is the larger half-dimension at full resolution (size times fp.divisor) plus 100. With
    // 1920 x 1080 and divisor 1 it is max(960, 540) + 100 = 1060.
    const double half = std::max(SaturatingTruncD(width * fp.divisor * 0.5),
                                 SaturatingTruncD(height * fp.divisor * 0.5)) +
                        100.0;
    const double viewPoint = effect_.viewPoint.ValueAtField(fp);
    // The distance is half at ViewPoint 0 and grows by 2 * half per 100 %, then is scaled back to
    // this pass's resolution. For example, 1060 at 50 % gives (1060 + 1060) / 1 = 2120.
    params.viewDistance = SaturatingTruncD((half + 2.0 * half * viewPoint * 0.01) / fp.divisor);
    // The centre offset is scaled by the divisor and added to the image centre. width / 2 is
    // integer division, so a width of 1921 gives 960.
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
    // The smaller of the dst and src sizes keeps both images within their own extent. The
    // homography is also solved for this size.
    const int width = std::min(dst->width, src->width);
    const int height = std::min(dst->height, src->height);
    SRotateParams params = ParamsFor(fp, width, height);
    // The homography has to exist before the render. A failure in either step logs the size, the
    // angles, the centre and the view distance.
    if (!RotateHomographyFor(params, width, height, AspectRatioOf(fp)) ||
        !SubEffect_Rotate_RenderByCUDA(dst->data, dst->pitch, src->data, src->pitch, width, height,
                                       fp.fieldMode, stream, params, cpu)) {
        LogWrite3(width, height, fp.fieldMode, "RByCuda @Rotate:ROneFrm NG", "E", __LINE__);
        LogWrite6(SaturatingTrunc(params.angleX), SaturatingTrunc(params.angleY),
                  SaturatingTrunc(params.angleZ), params.isInterlaced, params.centerX,
                  params.centerY, "params1", "E", __LINE__);
        LogWrite1(params.viewDistance, "params2", "E", __LINE__);
        return false;
    }
    return true;
}
