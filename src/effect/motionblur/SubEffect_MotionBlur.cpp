/*
 * Renders After Image and Motion Blur for one field view. RenderOneFrame turns the effect's
 * animated opacity into SMotionBlurParams, reads from cacheState_ the frame index of the result
 * held for this field mode, and passes both to SubEffect_MotionBlur_RenderByCUDA. That function
 * does one of two things. When the held result is not of the previous frame, it copies the source
 * into the destination. Otherwise it mixes the source into the destination in place, using the GPU
 * kernel, an AVX2 row loop or the generic CPU runner. On success the new frame index is stored
 * back into cacheState_, so the next call knows whether it continues the trail.
 */
#include "effect/motionblur/SubEffect_MotionBlur.h"

#include "effect/common/CopyYuva.h"
#include "effect/common/CpuFastPath.h"
#include "effect/common/CpuYuvaAvx2.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>

// Ties kKernel_SubEffect_MotionBlur, which LaunchShared starts below, to the pixel routine
// KSubEffectMotionBlur.
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_MotionBlur, kernel_SubEffect_MotionBlur,
                        KSubEffectMotionBlur)

namespace {
// One row of KSubEffectMotionBlur, eight pixels per step; the rest of the row by the routine
// itself. The source is read where the destination is written (its point fetch at x + 0.5).
VMFX_AVX2 void MotionBlurRowAvx2(const SSubEffectMotionBlurArgs& a, int y) {
    // The destination row holds the previous result and is overwritten in place. Each lane is one
    // 4-byte SYuva, so a 256-bit load covers eight pixels.
    SYuva* row = RowOf(a.pDstAndPreviousResult_YUVA, a.dstAndPreviousResult_YUVA_stridePer4, y);
    const STextureRef& t = a.texMotionBlur_src_normalized;
    const auto* source =
        reinterpret_cast<const SYuva*>(t.base + static_cast<long long>(t.pitchBytes) * y);
    const __m256 k = _mm256_set1_ps(a.params.previousWeight);
    const __m256 one = _mm256_set1_ps(1.f);
    // l = 1 - k is the weight of the current pixel in the premultiply mix.
    const __m256 l = _mm256_sub_ps(one, k);
    // Constants of the normal-mode fade: Y falls towards 16/255, and U and V towards 128/255, as
    // in MotionBlur_AlphaBlend.
    const __m256 black = _mm256_set1_ps(16.f / 255.f);
    const __m256 neutral = _mm256_set1_ps(128.f / 255.f);
    const bool preMultiply = a.params.preMultiplyMode == 1;
    const float* unit = avx2::UnitTable();
    const __m256i low = _mm256_set1_epi32(0xFF);
    int x = 0;
    for (; x + 8 <= a.width; x += 8) {
        const __m256i current = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
        const __m256i previous = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        // The low byte of each lane is Y, with U and V after shifts of 8 and 16. The shift of 24
        // leaves only A, so A needs no mask.
        const __m256 cy = avx2::UnitOfByteLanes(unit, _mm256_and_si256(current, low));
        const __m256 cu =
            avx2::UnitOfByteLanes(unit, _mm256_and_si256(_mm256_srli_epi32(current, 8), low));
        const __m256 cv =
            avx2::UnitOfByteLanes(unit, _mm256_and_si256(_mm256_srli_epi32(current, 16), low));
        const __m256 ca = avx2::UnitOfByteLanes(unit, _mm256_srli_epi32(current, 24));
        const avx2::Yuva8 ps = avx2::Unpack(previous);
        const __m256 py = avx2::Unit(ps.y), pu = avx2::Unit(ps.u), pv = avx2::Unit(ps.v),
                     pa = avx2::Unit(ps.a);
        __m256 ry, ru, rv, ra;
        // Premultiply mix, for example k = 0.5 with previous 1.0 and current 0.0 gives 0.5 in
        // every component.
        if (preMultiply) {
            ry = _mm256_add_ps(_mm256_mul_ps(py, k), _mm256_mul_ps(cy, l));
            ru = _mm256_add_ps(_mm256_mul_ps(pu, k), _mm256_mul_ps(cu, l));
            rv = _mm256_add_ps(_mm256_mul_ps(pv, k), _mm256_mul_ps(cv, l));
            ra = _mm256_add_ps(_mm256_mul_ps(pa, k), _mm256_mul_ps(ca, l));
        } else {
            // Normal mode fades the previous result, then lays the current pixel over it with
            // weight 1 minus its alpha. With k = 0.5, previous Y = 200/255 and A = 1, and a
            // transparent current pixel at Y = 16/255: qy = 108/255, ry = 108/255 and ra = 0.5.
            const __m256 qy = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(py, black), k), black);
            const __m256 qu = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(pu, neutral), k), neutral);
            const __m256 qv = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(pv, neutral), k), neutral);
            const __m256 qa = _mm256_mul_ps(pa, k);
            const __m256 rest = _mm256_sub_ps(one, ca);
            ry = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(qy, black), rest), cy);
            ru = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(qu, neutral), rest), cu);
            rv = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(qv, neutral), rest), cv);
            ra = _mm256_add_ps(_mm256_mul_ps(qa, rest), ca);
        }
        // Alpha is truncated, whereas Y, U and V go through ByteOfUnit. So ra = 0.5 becomes 127,
        // and repeated fading reaches 0. The mask keeps each lane a byte.
        const __m256i outA = _mm256_and_si256(
            _mm256_cvttps_epi32(_mm256_mul_ps(avx2::Clamp01(ra), _mm256_set1_ps(255.f))),
            _mm256_set1_epi32(0xFF));
        // Y, U and V are then limited by the output alpha taken as a unit value, as
        // ClampYUV_byAlpha does in the scalar routine.
        const __m256i out = avx2::ClampByAlpha(
            avx2::ByteOfUnit(avx2::Clamp01(ry)), avx2::ByteOfUnit(avx2::Clamp01(ru)),
            avx2::ByteOfUnit(avx2::Clamp01(rv)), outA, avx2::Unit(_mm256_cvtepi32_ps(outA)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), out);
    }
    // The last width % 8 pixels go through the scalar routine with the same point texture, for
    // example 3 pixels for a width of 19.
    for (; x < a.width; ++x)
        KSubEffectMotionBlur::Pixel<CpuYuvaPoint, ExactMath>(a, x, y);
}

// Returns false without touching the image when the fast path is off or the source texture's size
// differs from the view's. The row loop reads source pixel x for destination pixel x, so it needs
// equal sizes. On false, the caller uses RunCpuRowsWith instead.
bool MotionBlurRowsFast(const SSubEffectMotionBlurArgs& args) {
    const STextureRef& t = args.texMotionBlur_src_normalized;
    if (!CpuFastPathEnabled() || t.width != args.width || t.height != args.height)
        return false;
    // Rows are shared out in blocks that TBB splits no finer than 8 rows. Rows are independent,
    // since each pass reads and writes only its own row.
    tbb::parallel_for(tbb::blocked_range<int>(0, args.height, 8),
                      [&](const tbb::blocked_range<int>& rows) {
                          // Each block works on its own copy of the arguments.
                          const SSubEffectMotionBlurArgs local = args; // see RunCpuRowsWith
                          for (int y = rows.begin(); y != rows.end(); ++y)
                              MotionBlurRowAvx2(local, y);
                      });
    return true;
}
} // namespace

bool SubEffect_MotionBlur_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                       int srcStride, int width, int height, int fieldMode,
                                       gpu::StreamHandle stream, const SMotionBlurParams& params,
                                       int frameIndex, int* previousIndex, bool cpu) {
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    // A view without pixels (a one-row image seen as a field) has nothing to render.
    if (d.width <= 0 || d.height <= 0) {
        *previousIndex = frameIndex;
        return true;
    }
    // The held result continues the trail only if it is of frameIndex - 1. The sum is done in long
    // long so that a held INT_MAX does not overflow. kNoResult is excluded because frame -9999
    // would otherwise count as following it.
    const bool follows =
        *previousIndex != CMotionBlurCacheState::kNoResult &&
        static_cast<long long>(frameIndex) == static_cast<long long>(*previousIndex) + 1;
    // The negated test also sends a NaN weight to the copy, since NaN > 0 is false. The copy makes
    // the source itself the new held result.
    if (!follows || !(params.previousWeight > 0.f)) {
        if (!CopyYuvaView(d.base, d.pitchBytes, s.base, s.pitchBytes, d.width, d.height, stream,
                          cpu)) {
            LogWrite4(d.pitchBytes, s.pitchBytes, d.width, d.height, "MemcpyAsync @MBlur NG", "E",
                      __LINE__);
            return false;
        }
        *previousIndex = frameIndex;
        return true;
    }
    // Mixing path: the destination is both the previous result and the output, so only the source
    // goes through a texture.
    SSubEffectMotionBlurArgs args;
    args.pDstAndPreviousResult_YUVA = reinterpret_cast<SYuva*>(d.base);
    // The routine's stride counts 4-byte YUVA elements, not bytes.
    args.dstAndPreviousResult_YUVA_stridePer4 = d.pitchBytes / 4;
    args.width = d.width;
    args.height = d.height;
    args.params = params;
    if (cpu) {
        // On the CPU the texture reference carries no CTexture2D, only the source address, pitch
        // and size, with a point filter.
        args.texMotionBlur_src_normalized = TextureRefOf(
            nullptr, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
            gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kNormalizedFloat);
        if (!MotionBlurRowsFast(args))
            RunCpuRowsWith<KSubEffectMotionBlur, CpuYuvaPoint>(args);
        *previousIndex = frameIndex;
        return true;
    }
    // GPU path: the source is bound to a point-filtered texture read as normalised floats. The
    // texture is unbound after the launch.
    CTexture2D texture(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kPoint,
                       gpu::TextureReadMode::kNormalizedFloat);
    // On a bind or unbind failure, *previousIndex keeps its old value, and RenderOneFrame does not
    // store it.
    if (!texture.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite3(s.width, s.height, s.pitchBytes / 4, "BindSrc @MBlur NG", "E", __LINE__);
        return false;
    }
    args.texMotionBlur_src_normalized = TextureRefOf(
        &texture, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
        gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kNormalizedFloat);
    LaunchShared<KSubEffectMotionBlur>(kKernel_SubEffect_MotionBlur, args, stream);
    if (!texture.Unbind()) {
        LogWrite("UnbindSrc @MBlur NG", "E", __LINE__);
        return false;
    }
    *previousIndex = frameIndex;
    return true;
}

// The premultiply type is tested first. ParamsFor binds motionBlur_ to a CEffectMotionBlur
// reference, so that type derives from CEffectMotionBlur and would also pass the second test.
// effectId is set before CloneEffect, and preMultiplyMode_ changes only when the clone succeeds.
bool CSubEffect_MotionBlur::Cast(const CEffect* effect) {
    if (const auto* pre = dynamic_cast<const CEffectMotionBlurPreMultiply*>(effect)) {
        motionBlur_.effectId = pre->effectId;
        if (pre->CloneEffect(&motionBlur_)) {
            preMultiplyMode_ = 1;
            return true;
        }
    } else if (const auto* normal = dynamic_cast<const CEffectMotionBlur*>(effect)) {
        afterImage_.effectId = normal->effectId;
        if (normal->CloneEffect(&afterImage_)) {
            preMultiplyMode_ = 0;
            return true;
        }
    }
    LogWrite("Cast @MotionBlur NG", "E", __LINE__);
    return false;
}

// previousWeight is the blur opacity at this field as a fraction, for example 80 becomes 0.8. The
// effect read is the one chosen by preMultiplyMode_, which the last successful Cast set.
SMotionBlurParams CSubEffect_MotionBlur::ParamsFor(const FrameParam& fp) {
    CEffectMotionBlur& effect = preMultiplyMode_ ? motionBlur_ : afterImage_;
    SMotionBlurParams params;
    params.preMultiplyMode = preMultiplyMode_;
    params.previousWeight = static_cast<float>(effect.blurOpacity.ValueAtField(fp)) * 0.01f;
    params.reserved = preMultiplyMode_ ? 0.f : 1.f;
    return params;
}

bool CSubEffect_MotionBlur::RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src,
                                           CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    // A stream is fetched only for the GPU path; the CPU path passes a null stream.
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @MBlur:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const SMotionBlurParams params = ParamsFor(fp);
    // previous is kNoResult before the first pass of this field mode. RenderByCUDA overwrites it
    // with fp.frame on success.
    int previous = cacheState_.GetPreviousResultFrameIndex(fp.fieldMode);
    // Only the area that both images cover is rendered.
    const int width = std::min(dst->width, src->width);
    const int height = std::min(dst->height, src->height);
    if (!SubEffect_MotionBlur_RenderByCUDA(dst->data, dst->pitch, src->data, src->pitch, width,
                                           height, fp.fieldMode, stream, params, fp.frame,
                                           &previous, cpu)) {
        LogWrite3(width, height, fp.fieldMode, "RByCuda @MBlur:ROneFrm NG", "E", __LINE__);
        // The weight is logged in percent, for example 0.8 as 80.
        LogWrite4(fp.frame, params.preMultiplyMode, SaturatingTrunc(params.previousWeight * 100.f),
                  SaturatingTrunc(params.reserved), "params", "E", __LINE__);
        return false;
    }
    // The index is stored only after a successful pass, in the slot of this field mode, so each
    // field mode keeps its own trail.
    if (!cacheState_.SetPreviousResultFrameIndex(fp.fieldMode, previous)) {
        LogWrite("SetPrevResFI @MBlur:ROneFrm NG", "E", __LINE__);
        return false;
    }
    return true;
}
