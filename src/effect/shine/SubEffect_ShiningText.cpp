/*
 * Renders Shining Text. Pixels judged as text seed a brightness plane, which is blurred by
 * averaging into a glow, clipped to a range, and applied to the source as a shine colour; where
 * the source is transparent the glow becomes a halo. RenderOneFrame uses three work buffers for
 * the text flags, the brightness and the transparent flags. Normally it runs five separate passes
 * plus the blur through the wrappers below, which bind point textures on the GPU and read memory
 * directly on the CPU. On the CPU, when the five images share no memory, the passes before and
 * after the blur are fused into two row-parallel passes, each with a baseline and an AVX2 version.
 */
#include "effect/shine/SubEffect_ShiningText.h"

#include "effect/blur/SubEffect_BlurAverage_Float1.h"
#include "effect/common/CpuBlurTextures.h"
#include "effect/common/CpuFastPaths.h"
#include "effect/common/CpuYuvaAvx2.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <cstring>

// Registers the five Shine kernels with their launch names and routines; RunShine launches them on
// the GPU path.
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_ShiningText_JudgeTextOrNoTextPixels,
                        kernel_SubEffect_ShiningText_JudgeTextOrNoTextPixels, KShineJudgeText)
VMFX_DEFINE_KERNEL_INFO(
    kKernel_SubEffect_ShiningText_SetBrightPixelsOnTextPixels_andSetDrakPixelsOnNoTextPixels,
    kernel_SubEffect_ShiningText_SetBrightPixelsOnTextPixels_andSetDrakPixelsOnNoTextPixels,
    KShineSetBright)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_ShiningText_ClipAndEmphasizeBrightness,
                        kernel_SubEffect_ShiningText_ClipAndEmphasizeBrightness, KShineClip)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels,
                        kernel_SubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels,
                        KShineJudgeTransparent)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha,
                        kernel_SubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha,
                        KShineApply)

namespace {
// The CPU fetches of Shine's textures: 32-bit texels read as four bytes (element values) and
// float planes, both point-filtered.
struct CpuShineTextures {
    // A point fetch of the texel that holds (u, v), with indices from CpuYuvaPoint::Index. It
    // returns the four raw byte values rather than normalised ones, matching the element-type read
    // mode.
    static inline VFloat4 Read4(const STextureRef& t, float u, float v) {
        const std::uint8_t* p =
            cpu_yuva::TexelAt(t, CpuYuvaPoint::Index(u, t.width), CpuYuvaPoint::Index(v, t.height));
        return VFloat4{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    }
    static inline float Read1(const STextureRef& t, float u, float v) {
        return CpuFloatPoint::Read1(t, u, v);
    }
};

// A named texture of Shine over a field view; bound on the GPU path only.
class CShineTexture {
public:
    // The CPU reference to the field view is built here. On the GPU the memory is bound only in
    // Bind, so Ref carries no device handle until then.
    CShineTexture(bool cpu, gpu::TextureFormat format, const void* base, int stride, int width,
                  int height, int fieldMode)
        : cpu_(cpu),
          texture_(format, gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kElementType) {
        const auto view =
            FieldViewOf(static_cast<const std::uint8_t*>(base), stride, width, height, fieldMode);
        ref_ = CpuTextureOf(view.base, view.pitchBytes, view.width, view.height, format,
                            gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kElementType);
    }
    // On the CPU this is a no-op that returns true. On the GPU it binds the view and stores the
    // texture handle in ref_, which Ref then hands to the kernel args.
    bool Bind() {
        if (cpu_)
            return true;
        if (!texture_.Bind(ref_.base, ref_.width, ref_.height, ref_.pitchBytes))
            return false;
        ref_.handle = texture_.Handle();
        return true;
    }
    bool Unbind() { return cpu_ || texture_.Unbind(); }
    const STextureRef& Ref() const { return ref_; }

private:
    bool cpu_;
    CTexture2D texture_;
    STextureRef ref_;
};

constexpr gpu::TextureFormat kBytes4 = gpu::TextureFormat::kUnsigned8x4;
constexpr gpu::TextureFormat kFloat1 = gpu::TextureFormat::kFloat32x1;

// On the CPU the routine runs row by row with point fetches; on the GPU the registered kernel is
// launched on stream.
template <class K>
void RunShine(const gpu::KernelInfo& kernel, const typename K::Args& args, gpu::StreamHandle stream,
              bool cpu) {
    if (cpu)
        RunCpuRowsWith<K, CpuShineTextures>(args);
    else
        LaunchShared<K>(kernel, args, stream);
}

template <class T>
SFieldView<T> PlaneView(T* base, int stride, int width, int height, int fieldMode) {
    return FieldViewOf(base, stride, width, height, fieldMode);
}

// ---- CPU fast path: the same routines, fused into two passes over the image (the flags and
// the seed of the glow before the blur; clip and result after it), compiled for the baseline
// processor and for AVX2. Every kernel of Shine reads its textures at the texel centre of its own
// pixel, where the clamped point fetch is the texel itself: these fetches index it directly.
#define VMFX_CPU_BODY inline __attribute__((always_inline))

// A read at the texel centre x + 0.5 truncates back to x, so the texel is indexed directly without
// any clamp. This holds only while that sum is exact in float, which kShineExactLimit ensures.
struct CpuShineTexelCentres {
    static inline VFloat4 Read4(const STextureRef& t, float u, float v) {
        const std::uint8_t* p = cpu_yuva::TexelAt(t, static_cast<int>(u), static_cast<int>(v));
        return VFloat4{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    }
    static inline float Read1(const STextureRef& t, float u, float v) {
        // The row offset is computed in 64 bits so that a tall plane's pitch times row does not
        // overflow int.
        const auto* row = reinterpret_cast<const float*>(
            t.base + static_cast<long long>(t.pitchBytes) * static_cast<int>(v));
        return row[static_cast<int>(u)];
    }
};

// Views up to this size keep x + 0.5 exact in float, so int(x + 0.5) is x.
constexpr int kShineExactLimit = 1 << 22;

// Holds the args of the three kernels fused into the first pass. All three read the same source
// pixel, and each writes its own plane at that pixel.
struct SShineFlagsArgs {
    SShineJudgeTextArgs text;
    SShineSetBrightArgs bright;
    SShineJudgeTransparentArgs transparent;
};

// Computes the text flag, the glow seed and the transparent flag of each pixel in one pass, where
// the separate kernels would take three. The seed comes from the flag just computed rather than
// from a re-read of the text plane.
VMFX_CPU_BODY void ShineFlagsRowsBody(const SShineFlagsArgs& args, int y0, int y1) {
    // A private copy: the stores of the row cannot alias it, so it stays in registers.
    const SShineFlagsArgs a = args;
    const STextureRef& src = a.text.texJudgeTextOrNot_srcYUVA;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* __restrict srcRow =
            src.base + static_cast<long long>(src.pitchBytes) * y;
        int* __restrict textRow =
            PlaneRow(a.text.pDst_forTargetField, a.text.dst_stridePer4_forTargetField, y);
        float* __restrict brightRow =
            PlaneRow(a.bright.pDst_forTargetField, a.bright.dst_stridePer4_forTargetField, y);
        int* __restrict transRow = PlaneRow(a.transparent.pDst, a.transparent.dst_stridePer4, y);
        for (int x = 0; x < a.text.width; ++x) {
            const std::uint8_t* p = srcRow + 4LL * x;
            const VFloat4 s{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
            const int flag = KShineJudgeText::FlagOf(a.text, s);
            textRow[x] = flag;
            // The seed reads the flag's plane as bytes: its low byte.
            brightRow[x] =
                KShineSetBright::BrightnessOf(static_cast<float>(static_cast<std::uint8_t>(flag)));
            // Only the source alpha (s.w) decides the transparent flag.
            transRow[x] = KShineJudgeTransparent::FlagOf(a.transparent, s.w);
        }
    }
}

// Holds the args of the clip and the result, fused into the second pass, plus the halo table built
// per frame in RenderOneFrame.
struct SShineResultArgs {
    SShineClipArgs clip;
    SShineApplyArgs apply;
    // The halo of each alpha over the transparent pixel (the common case around a title).
    const SYuva* haloOverTransparent;
};

// The clip in place, then the result; a brightness below half a step leaves the source pixel
// (the routine's own first case), a halo over a transparent source pixel is looked up.
// One pixel of the fused clip and result.
VMFX_CPU_BODY void ShineResultPixel(const SShineResultArgs& a, bool lookUpHalo, float* brightness,
                                    const std::uint8_t* srcRow, const std::uint8_t* transRow,
                                    SYuva* out, int x, int y) {
    const auto& p = a.apply.params;
    const SYuva transparent = TransparentYuva();
    // The clip writes the clipped value back into the plane at (x, y) before the next line reads
    // it. The plane therefore ends up as the separate clip kernel would leave it, and the apply
    // routine reads clipped values.
    KShineClip::Pixel<CpuShineTexelCentres, ExactMath>(a.clip, x, y);
    const float b = brightness[x];
    const std::uint8_t* q = srcRow + 4LL * x;
    // Because the test is negated, a NaN brightness also keeps the source pixel.
    if (!(b >= 0.5f / 255.f)) {
        out[x] = SYuva{q[0], q[1], q[2], q[3]};
        return;
    }
    // transRow is the transparent-flag plane read as bytes, four per int, so index 4x is the first
    // byte of pixel x's flag. The table applies only when that flag is set and the source equals
    // the transparent pixel.
    if (lookUpHalo && transRow[4LL * x] != 0 && q[0] == transparent.y && q[1] == transparent.u &&
        q[2] == transparent.v && q[3] == transparent.a) {
        // g indexes the 256-entry halo table. A value outside 0..255 falls through to the full
        // routine.
        const int g = ConvertBrightnessToAlpha8_forTransparentPixel(b, p.glowAlphaGain);
        if (g >= 0 && g <= 255) {
            out[x] = a.haloOverTransparent[g];
            return;
        }
    }
    // Every other case runs the apply routine itself, including the halos that the table does not
    // cover.
    KShineApply::Pixel<CpuShineTexelCentres, ExactMath>(a.apply, x, y);
}

// Pixels x0 .. width - 1 of row y.
VMFX_CPU_BODY void ShineResultTail(const SShineResultArgs& a, int y, int x0) {
    const STextureRef& src = a.apply.texApplyBrightness_srcYUVA;
    const STextureRef& trans = a.apply.texApplyBrightness_srcTransparentOrNoTransparentPixels;
    const auto& p = a.apply.params;
    // The table is used only for glowTargetMode 0 and a strength that is nonzero and not NaN;
    // strength == strength is false for NaN. Otherwise every halo runs the routine.
    const bool lookUpHalo = p.glowTargetMode == 0 && p.strength != 0.f && p.strength == p.strength;
    // The brightness plane is the clip's source and destination, and the apply routine reads the
    // same memory.
    float* brightness =
        PlaneRow(a.clip.pSrcDst_forTargetField, a.clip.srcDst_stridePer4_forTargetField, y);
    const std::uint8_t* srcRow = src.base + static_cast<long long>(src.pitchBytes) * y;
    const std::uint8_t* transRow = trans.base + static_cast<long long>(trans.pitchBytes) * y;
    SYuva* out = RowOf(a.apply.pDstYUVA, a.apply.dst_stridePer4, y);
    for (int x = x0; x < a.apply.width; ++x)
        ShineResultPixel(a, lookUpHalo, brightness, srcRow, transRow, out, x, y);
}

// The clip in place, then the result; a brightness below half a step leaves the source pixel
// (the routine's own first case), a halo over a transparent source pixel is looked up.
VMFX_CPU_BODY void ShineResultRowsBody(const SShineResultArgs& args, int y0, int y1) {
    // A private copy: the stores of the row cannot alias it, so it stays in registers.
    const SShineResultArgs a = args;
    // Each row starts at column 0, so ShineResultTail covers the whole row.
    for (int y = y0; y < y1; ++y)
        ShineResultTail(a, y, 0);
}

// ClampTrunc_0to255 of eight values (max and min return their second operand when unordered,
// which is the routine's 0 for NaN).
VMFX_AVX2 inline __m256i ClampTrunc8(__m256 v) {
    // For example, -3 becomes 0, 300.7 becomes 255 and 12.9 becomes 12.
    return _mm256_cvttps_epi32(
        _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.f)));
}

// The baseline wrappers give the fused bodies the signature that RunShineRows expects.
template <class Args> void ShineFlagsRowsBaseline(const Args& a, int y0, int y1) {
    ShineFlagsRowsBody(a, y0, y1);
}
template <class Args> void ShineResultRowsBaseline(const Args& a, int y0, int y1) {
    ShineResultRowsBody(a, y0, y1);
}

// The AVX2 rows: eight pixels per step, each lane doing the routine's float operations in its
// order; lanes a step cannot decide (a halo over a source that is not transparent, hostile
// strengths) run the routine itself.

// StraightOf of eight components over alphas a (lanes with a = 0 are replaced by the caller).
VMFX_AVX2 inline __m256i StraightOf8(__m256 component, float center, __m256 a) {
    // Un-premultiplies as (component - center) * 255 / a + center, then rounds by +0.5 and
    // truncation. With center 16, y 66 and a 128: 50 * 255 / 128 = 99.6, plus 16.5 gives 116.1,
    // stored as 116.
    const __m256 c = _mm256_set1_ps(center);
    const __m256 v = _mm256_add_ps(
        _mm256_add_ps(
            _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(component, c), _mm256_set1_ps(255.f)), a), c),
        _mm256_set1_ps(0.5f));
    return ClampTrunc8(v);
}

// The AVX2 form of ShineFlagsRowsBody handles eight pixels per step and runs the scalar body for
// the row's tail.
template <class Args>
__attribute__((target("avx2"))) void ShineFlagsRowsAvx2(const Args& args, int y0, int y1) {
    // This local copy plays the same role as the one in ShineFlagsRowsBody.
    const SShineFlagsArgs a = args;
    const STextureRef& src = a.text.texJudgeTextOrNot_srcYUVA;
    const __m256 textAlpha =
        _mm256_set1_ps(static_cast<float>(a.text.textPixelDetect_alpha8Threshold));
    const __m256i textY = _mm256_set1_epi32(a.text.textPixelDetect_YThreshold);
    const __m256 transAlpha =
        _mm256_set1_ps(static_cast<float>(a.transparent.srcAlpha8ThresholdAtApplyResult));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i sixteen = _mm256_set1_epi32(16);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* srcRow = src.base + static_cast<long long>(src.pitchBytes) * y;
        int* textRow =
            PlaneRow(a.text.pDst_forTargetField, a.text.dst_stridePer4_forTargetField, y);
        float* brightRow =
            PlaneRow(a.bright.pDst_forTargetField, a.bright.dst_stridePer4_forTargetField, y);
        int* transRow = PlaneRow(a.transparent.pDst, a.transparent.dst_stridePer4, y);
        int x = 0;
        for (; x + 8 <= a.text.width; x += 8) {
            const avx2::Yuva8 s = avx2::Unpack(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(srcRow + 4LL * x)));
            // Lanes with zero alpha take straight luma 16 instead of the result of StraightOf8,
            // which would divide by zero there.
            const __m256i hasAlpha =
                _mm256_castps_si256(_mm256_cmp_ps(s.a, _mm256_setzero_ps(), _CMP_GT_OQ));
            const __m256i ys = _mm256_blendv_epi8(sixteen, StraightOf8(s.y, 16.f, s.a), hasAlpha);
            // A lane is text when its straight luma is not below the Y threshold and its alpha is
            // at least the alpha threshold. cmpgt gives luma below the threshold, and andnot
            // inverts that test.
            const __m256i text =
                _mm256_andnot_si256(_mm256_cmpgt_epi32(textY, ys),
                                    _mm256_castps_si256(_mm256_cmp_ps(s.a, textAlpha, _CMP_GE_OQ)));
            // Comparison masks are all ones on true lanes, so ANDing with 1 stores each flag as 0
            // or 1.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(textRow + x),
                                _mm256_and_si256(text, one));
            // The seed keeps the bit pattern of 128.0f on text lanes and is 0 elsewhere.
            _mm256_storeu_ps(brightRow + x,
                             _mm256_and_ps(_mm256_castsi256_ps(text), _mm256_set1_ps(128.f)));
            // The transparent flag is set where alpha is below srcAlpha8ThresholdAtApplyResult.
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(transRow + x),
                _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(s.a, transAlpha, _CMP_LT_OQ)),
                                 one));
        }
        // Columns left over when the width is not a multiple of 8 take the scalar body's steps.
        for (; x < a.text.width; ++x) {
            const std::uint8_t* p = srcRow + 4LL * x;
            const VFloat4 s{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
            const int flag = KShineJudgeText::FlagOf(a.text, s);
            textRow[x] = flag;
            brightRow[x] =
                KShineSetBright::BrightnessOf(static_cast<float>(static_cast<std::uint8_t>(flag)));
            transRow[x] = KShineJudgeTransparent::FlagOf(a.transparent, s.w);
        }
    }
}

// The brightening branch of KShineApply::Pixel for eight lanes (source alpha and brightness b
// as the routine reads them), for strengths 0 < strength <= 1.
VMFX_AVX2 inline __m256i
ShineBrighten8(const SShiningTextParams_ApplyBrightnessToResultYUYVAndAlpha& p, __m256i source,
               __m256 b) {
    const avx2::Yuva8 s = avx2::Unpack(source);
    // Lanes with zero alpha take the neutral straight values 16, 128 and 128 instead of dividing
    // by zero.
    const __m256i hasAlpha =
        _mm256_castps_si256(_mm256_cmp_ps(s.a, _mm256_setzero_ps(), _CMP_GT_OQ));
    const __m256i ys =
        _mm256_blendv_epi8(_mm256_set1_epi32(16), StraightOf8(s.y, 16.f, s.a), hasAlpha);
    const __m256i us =
        _mm256_blendv_epi8(_mm256_set1_epi32(128), StraightOf8(s.u, 128.f, s.a), hasAlpha);
    const __m256i vs =
        _mm256_blendv_epi8(_mm256_set1_epi32(128), StraightOf8(s.v, 128.f, s.a), hasAlpha);
    // Below strength 0.2 the luma lift shrinks linearly: strength 0.1 lifts by 0.6 b, and a
    // strength near 0 lifts by nearly 0.2 b.
    const __m256 lift =
        p.strength >= 0.2f ? b : _mm256_mul_ps(b, _mm256_set1_ps(1.f - 4.f * (0.2f - p.strength)));
    // Luma is lifted, truncated and capped at 255.
    const __m256i yn = _mm256_min_epi32(
        _mm256_cvttps_epi32(_mm256_add_ps(_mm256_cvtepi32_ps(ys), lift)), _mm256_set1_epi32(255));
    // w = b / 255 * strength blends the chroma toward the shine colour. With b = 255 and strength
    // 0.5, source and shine U count equally.
    const __m256 w =
        _mm256_mul_ps(_mm256_div_ps(b, _mm256_set1_ps(255.f)), _mm256_set1_ps(p.strength));
    const __m256 keep = _mm256_sub_ps(_mm256_set1_ps(1.f), w);
    const __m256i un = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(us), keep),
                      _mm256_mul_ps(_mm256_set1_ps(static_cast<float>(p.shineColorU)), w)));
    const __m256i vn = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(vs), keep),
                      _mm256_mul_ps(_mm256_set1_ps(static_cast<float>(p.shineColorV)), w)));
    // Re-premultiplies by the source alpha about the same centres, rounding by +0.5 and clamping.
    // Alpha passes through unchanged from the top byte of each source lane.
    const auto premultiply = [&](__m256i value, float center) __attribute__((target("avx2"))) {
        const __m256 c = _mm256_set1_ps(center);
        return ClampTrunc8(_mm256_add_ps(
            _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(value), c), s.a),
                          _mm256_set1_ps(255.f)),
            _mm256_set1_ps(center + 0.5f)));
    };
    return avx2::Pack(premultiply(yn, 16.f), premultiply(un, 128.f), premultiply(vn, 128.f),
                      _mm256_srli_epi32(source, 24));
}

// The AVX2 form of the fused clip and result handles eight pixels per step. Lanes it cannot settle
// go to KShineApply::Pixel one by one, and the row's tail goes to ShineResultTail.
template <class Args>
__attribute__((target("avx2"))) void ShineResultRowsAvx2(const Args& args, int y0, int y1) {
    const SShineResultArgs a = args;
    const STextureRef& src = a.apply.texApplyBrightness_srcYUVA;
    const STextureRef& trans = a.apply.texApplyBrightness_srcTransparentOrNoTransparentPixels;
    const auto& p = a.apply.params;
    const bool lookUpHalo = p.glowTargetMode == 0 && p.strength != 0.f && p.strength == p.strength;
    // The vector brightening covers only strengths in (0, 1]. Any other strength, NaN included,
    // leaves those lanes to the scalar routine.
    const bool brightenInVector = p.glowTargetMode == 0 && p.strength > 0.f && p.strength <= 1.f;
    const float lowValue = a.clip.brightnessLowThresholdAfterBlur;
    const float highValue = a.clip.brightnessHighThresholdAfterBlur;
    const __m256 low = _mm256_set1_ps(lowValue);
    const __m256 high = _mm256_set1_ps(highValue);
    // If high equals low, span is 0. Every non-NaN v is then caught by one of the blends that
    // replace the division's result.
    const __m256 span = _mm256_set1_ps(highValue - lowValue);
    const __m256 full = _mm256_set1_ps(255.f);
    const __m256 halfStep = _mm256_set1_ps(0.5f / 255.f);
    const __m256 gain = _mm256_set1_ps(static_cast<float>(p.glowAlphaGain));
    const __m256i transparent = avx2::TransparentPixels();
    const __m256i lowByte = _mm256_set1_epi32(0xFF);
    // The halo table is viewed as 32-bit lanes so it can be gathered.
    const int* halo = reinterpret_cast<const int*>(a.haloOverTransparent);
    for (int y = y0; y < y1; ++y) {
        float* brightness =
            PlaneRow(a.clip.pSrcDst_forTargetField, a.clip.srcDst_stridePer4_forTargetField, y);
        const std::uint8_t* srcRow = src.base + static_cast<long long>(src.pitchBytes) * y;
        const std::uint8_t* transRow = trans.base + static_cast<long long>(trans.pitchBytes) * y;
        SYuva* out = RowOf(a.apply.pDstYUVA, a.apply.dst_stridePer4, y);
        int x = 0;
        for (; x + 8 <= a.apply.width; x += 8) {
            // KShineClip: v <= low gives 0, else v >= high gives 255, else the scale.
            const __m256 v = _mm256_loadu_ps(brightness + x);
            __m256 b = _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(v, low), full), span);
            b = _mm256_blendv_ps(b, full, _mm256_cmp_ps(v, high, _CMP_GE_OQ));
            // This blend comes after the high blend, so a v equal to both low and high gives 0,
            // matching the routine's order.
            b = _mm256_blendv_ps(b, _mm256_setzero_ps(), _mm256_cmp_ps(v, low, _CMP_LE_OQ));
            // The clipped values are stored back, leaving the plane as the clip kernel would.
            _mm256_storeu_ps(brightness + x, b);
            const __m256i source =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(srcRow + 4LL * x));
            // Lanes below half a step keep the source.
            const __m256i lit = _mm256_castps_si256(_mm256_cmp_ps(b, halfStep, _CMP_GE_OQ));
            // When all eight lanes are below half a step, the source is copied unchanged.
            if (_mm256_testz_si256(lit, lit)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), source);
                continue;
            }
            // flagged marks the lit lanes whose transparent flag has a nonzero low byte, matching
            // the scalar byte read.
            const __m256i flagged = _mm256_andnot_si256(
                _mm256_cmpeq_epi32(
                    _mm256_and_si256(
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(transRow + 4LL * x)),
                        lowByte),
                    _mm256_setzero_si256()),
                lit);
            __m256i result = source;
            // done starts with the dark lanes, which already hold the source in result.
            __m256i done = _mm256_andnot_si256(lit, _mm256_set1_epi32(-1));
            if (lookUpHalo) {
                // g is trunc(min(2 * b * gain * 0.1, 255)) per lane; with b = 100 and gain 6 it is
                // 120. The min keeps g at or below 255.
                const __m256i g = _mm256_cvttps_epi32(_mm256_min_ps(
                    _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(2.f), b), gain),
                                  _mm256_set1_ps(0.1f)),
                    full));
                // A halo lane is lit, is flagged, has a source equal to the transparent pixel as a
                // whole 32-bit value, and has g not negative.
                const __m256i haloLanes = _mm256_and_si256(
                    _mm256_and_si256(flagged, _mm256_cmpeq_epi32(source, transparent)),
                    _mm256_cmpgt_epi32(g, _mm256_set1_epi32(-1)));
                // The masked gather reads halo[g] only on halo lanes; all other lanes keep result.
                result = _mm256_mask_i32gather_epi32(result, halo, g, haloLanes, 4);
                done = _mm256_or_si256(done, haloLanes);
            }
            if (brightenInVector) {
                // Lanes without the transparent flag brighten; flagged ones are halos.
                const __m256i brighten = _mm256_andnot_si256(flagged, lit);
                if (!_mm256_testz_si256(brighten, brighten)) {
                    result = _mm256_blendv_epi8(result, ShineBrighten8(p, source, b), brighten);
                    done = _mm256_or_si256(done, brighten);
                }
            }
            // The vector results are stored first. Lanes not yet done are then overwritten one by
            // one by KShineApply::Pixel, which reads the plane already clipped above.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), result);
            // rest has one bit per lane that is not yet done; the loop takes the lowest set bit
            // first.
            int rest = ~_mm256_movemask_ps(_mm256_castsi256_ps(done)) & 0xFF;
            while (rest) {
                const int lane = __builtin_ctz(rest);
                rest &= rest - 1;
                KShineApply::Pixel<CpuShineTexelCentres, ExactMath>(a.apply, x + lane, y);
            }
        }
        // Columns left over when the width is not a multiple of 8 go through the scalar tail,
        // which clips and applies them.
        if (x < a.apply.width)
            ShineResultTail(a, y, x);
    }
}

// Picks the baseline or AVX2 rows once, then runs 8-row chunks in parallel.
template <class Args, class Baseline, class Avx2>
void RunShineRows(const Args& args, int height, Baseline baseline, Avx2 avx2Rows) {
    const bool avx2 = CpuRowsUseAvx2();
    tbb::parallel_for(tbb::blocked_range<int>(0, height, 8),
                      [&](const tbb::blocked_range<int>& rows) {
                          // A private copy: the stores cannot alias it.
                          const Args local = args;
                          if (avx2)
                              avx2Rows(local, rows.begin(), rows.end());
                          else
                              baseline(local, rows.begin(), rows.end());
                      });
}

// Builds a CPU-only point reference over the field view, with no texture object and no bind.
STextureRef ShineCpuRef(gpu::TextureFormat format, const void* base, int stride, int width,
                        int height, int fieldMode) {
    const auto view =
        FieldViewOf(static_cast<const std::uint8_t*>(base), stride, width, height, fieldMode);
    return CpuTextureOf(view.base, view.pitchBytes, view.width, view.height, format,
                        gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kElementType);
}

// The fused passes read and write each plane in another order than the six kernels: only for
// images that share no memory, and sizes whose texel centres are exact.
bool ShineBlocksApart(const SImageBlock* const* blocks, int count, int height) {
    for (int i = 0; i < count; ++i) {
        // A non-positive pitch, or a size at or above kShineExactLimit, refuses the fast path.
        if (blocks[i]->pitch <= 0 || height >= kShineExactLimit ||
            blocks[i]->width >= kShineExactLimit)
            return false;
        const std::uint8_t* a0 = blocks[i]->data;
        // Each block is taken as the byte range from data to data + pitch * height, using dst's
        // height for all five. With pitch 4096 and height 1080 a block spans 4423680 bytes.
        const std::uint8_t* a1 = a0 + static_cast<long long>(blocks[i]->pitch) * height;
        for (int j = 0; j < i; ++j) {
            const std::uint8_t* b0 = blocks[j]->data;
            const std::uint8_t* b1 = b0 + static_cast<long long>(blocks[j]->pitch) * height;
            // Half-open ranges intersect exactly when each starts before the other ends.
            if (a0 < b1 && b0 < a1)
                return false;
        }
    }
    return true;
}
} // namespace

// Converts integer RGB to Y, Cb and Cr, with each division truncating toward zero. Black gives
// (16, 128, 128) and white gives (236, 128, 128).
void ShineColorOf(int r, int g, int b, int* y, int* cb, int* cr) {
    // 64-bit intermediates: package values outside 0..255 must not overflow.
    const long long R = r, G = g, B = b;
    const auto clamp = [](long long v) {
        return static_cast<int>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    // Y is clamped only to the int range, not to 0..255, so inputs above 255 give a luma above
    // 236. Cb and Cr are clamped to 0..255.
    const long long luma = (47 * R + 157 * G + 16 * B + 4080) / 255;
    *y = static_cast<int>(luma < -2147483647LL ? -2147483647LL
                                               : (luma > 2147483647LL ? 2147483647LL : luma));
    *cb = clamp((2 * (112 * B - 86 * G - 26 * R) + 65280) / 510);
    *cr = clamp((2 * (112 * R - 102 * G - 10 * B) + 65280) / 510);
}

// Each wrapper narrows its planes to the field view, binds its inputs (a no-op on the CPU), runs
// one routine and unbinds. A bind or unbind failure is logged and returns false.
bool CSubEffect_ShiningText_JudgeTextOrNoTextPixels(int* dst, int dstStride,
                                                    const std::uint8_t* srcYuva, int srcStride,
                                                    int width, int height, int fieldMode,
                                                    gpu::StreamHandle stream, int yThreshold,
                                                    int alpha8Threshold, bool cpu) {
    const auto d = PlaneView(dst, dstStride, width, height, fieldMode);
    CShineTexture src(cpu, kBytes4, srcYuva, srcStride, width, height, fieldMode);
    if (!src.Bind()) {
        LogWrite("Bind @CSubEffect_ShiningText_JudgeTextOrNoTextPixels NG", "E", __LINE__);
        return false;
    }
    // The int plane's stride counts four-byte elements.
    const SShineJudgeTextArgs args{d.base,     d.pitchBytes / 4, d.width,  d.height,
                                   yThreshold, alpha8Threshold,  src.Ref()};
    RunShine<KShineJudgeText>(kKernel_SubEffect_ShiningText_JudgeTextOrNoTextPixels, args, stream,
                              cpu);
    if (!src.Unbind()) {
        LogWrite("Unbind @CSubEffect_ShiningText_JudgeTextOrNoTextPixels NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CSubEffect_ShiningText_SetBrightPixelsOnTextPixels_andSetDrakPixelsOnNoTextPixels(
    float* dst, int dstStride, const int* textFlags, int textFlagsStride, int width, int height,
    int fieldMode, gpu::StreamHandle stream, bool cpu) {
    const auto d = PlaneView(dst, dstStride, width, height, fieldMode);
    // The int flag plane is read as four-byte texels, which the routine sees as four byte values.
    CShineTexture flags(cpu, kBytes4, textFlags, textFlagsStride, width, height, fieldMode);
    if (!flags.Bind()) {
        LogWrite("Bind @CSubEffect_ShiningText_SetBrightPixelsOnTextPixels_"
                 "andSetDrakPixelsOnNoTextPixels NG",
                 "E", __LINE__);
        return false;
    }
    const SShineSetBrightArgs args{d.base, d.pitchBytes / 4, d.width, d.height, flags.Ref()};
    RunShine<KShineSetBright>(
        kKernel_SubEffect_ShiningText_SetBrightPixelsOnTextPixels_andSetDrakPixelsOnNoTextPixels,
        args, stream, cpu);
    if (!flags.Unbind()) {
        LogWrite("Unbind @CSubEffect_ShiningText_SetBrightPixelsOnTextPixels_"
                 "andSetDrakPixelsOnNoTextPixels NG",
                 "E", __LINE__);
        return false;
    }
    return true;
}

// There is no texture here, so this wrapper cannot fail and always returns true. The plane is
// clipped in place.
bool CSubEffect_ShiningText_ClipAndEmphasizeBrightness(float* srcDst, int srcDstStride, int width,
                                                       int height, int fieldMode,
                                                       gpu::StreamHandle stream, float low,
                                                       float high, bool cpu) {
    const auto d = PlaneView(srcDst, srcDstStride, width, height, fieldMode);
    const SShineClipArgs args{d.base, d.pitchBytes / 4, d.width, d.height, low, high};
    RunShine<KShineClip>(kKernel_SubEffect_ShiningText_ClipAndEmphasizeBrightness, args, stream,
                         cpu);
    return true;
}

bool CSubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels(
    int* dst, int dstStride, const std::uint8_t* srcYuva, int srcStride, int width, int height,
    int fieldMode, gpu::StreamHandle stream, int alpha8Threshold, bool cpu) {
    const auto d = PlaneView(dst, dstStride, width, height, fieldMode);
    CShineTexture src(cpu, kBytes4, srcYuva, srcStride, width, height, fieldMode);
    if (!src.Bind()) {
        LogWrite("Bind @CSubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels NG", "E",
                 __LINE__);
        return false;
    }
    const SShineJudgeTransparentArgs args{d.base,   d.pitchBytes / 4, d.width,
                                          d.height, alpha8Threshold,  src.Ref()};
    RunShine<KShineJudgeTransparent>(
        kKernel_SubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels, args, stream, cpu);
    if (!src.Unbind()) {
        LogWrite("Unbind @CSubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels NG", "E",
                 __LINE__);
        return false;
    }
    return true;
}

bool CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha(
    std::uint8_t* dstYuva, int dstStride, const std::uint8_t* srcYuva, int srcStride,
    const float* brightness, int brightnessStride, const int* textFlags, int textFlagsStride,
    const int* transparentFlags, int transparentFlagsStride, int width, int height, int fieldMode,
    gpu::StreamHandle stream, const SShiningTextParams_ApplyBrightnessToResultYUYVAndAlpha& params,
    bool cpu) {
    const auto d = PlaneView(dstYuva, dstStride, width, height, fieldMode);
    CShineTexture src(cpu, kBytes4, srcYuva, srcStride, width, height, fieldMode);
    CShineTexture shine(cpu, kFloat1, brightness, brightnessStride, width, height, fieldMode);
    CShineTexture text(cpu, kBytes4, textFlags, textFlagsStride, width, height, fieldMode);
    CShineTexture trans(cpu, kBytes4, transparentFlags, transparentFlagsStride, width, height,
                        fieldMode);
    // Bound in this order; a failed bind leaves the ones already bound as they are.
    if (!src.Bind()) {
        LogWrite("BindSrc @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG", "E",
                 __LINE__);
        return false;
    }
    if (!shine.Bind()) {
        LogWrite("BindShiningB @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG", "E",
                 __LINE__);
        return false;
    }
    if (!text.Bind()) {
        LogWrite("BindApplySrcTexorNoTex "
                 "@CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
                 "E", __LINE__);
        return false;
    }
    if (!trans.Bind()) {
        LogWrite("BindApplySrcTransorNoTrans "
                 "@CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
                 "E", __LINE__);
        return false;
    }
    SShineApplyArgs args;
    args.pDstYUVA = reinterpret_cast<SYuva*>(d.base);
    args.dst_stridePer4 = d.pitchBytes / 4;
    args.width = d.width;
    args.height = d.height;
    args.params = params;
    args.texApplyBrightness_srcYUVA = src.Ref();
    args.texApplyBrightness_shiningBrightnesses = shine.Ref();
    args.texApplyBrightness_srcTextOrNoTextPixels = text.Ref();
    args.texApplyBrightness_srcTransparentOrNoTransparentPixels = trans.Ref();
    RunShine<KShineApply>(kKernel_SubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha, args,
                          stream, cpu);
    const char* const unbindMessages[4] = {
        "Unbind 1 @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
        "Unbind 2 @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
        "Unbind 3 @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
        "Unbind 4 @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG"};
    // The textures are unbound in bind order. The first failure is logged with its own message and
    // ends the loop.
    CShineTexture* const textures[4] = {&src, &shine, &text, &trans};
    for (int i = 0; i < 4; ++i) {
        if (!textures[i]->Unbind()) {
            LogWrite(unbindMessages[i], "E", __LINE__);
            return false;
        }
    }
    return true;
}

bool CSubEffect_ShiningText::Cast(const CEffect* effect) {
    const auto* shine = dynamic_cast<const CEffectShiningText*>(effect);
    // dynamic_cast yields null for an effect of another type. That case and a failed clone are
    // both logged and reported as false.
    if (!shine || !shine->CloneEffect(&effect_)) {
        LogWrite("Cast @ShiningText NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CSubEffect_ShiningText::RenderOneFrame(SImageBlock* dst, SImageBlock* const* work,
                                            SImageBlock* src, CRenderResources*,
                                            const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @ShiningText:ROneFrm NG", "E", __LINE__);
        return false;
    }
    // work must hold at least three non-null buffers. Counting stops at the first null entry, so a
    // null first entry counts as 0.
    int workCount = 0;
    while (work && workCount < 3 && work[workCount])
        ++workCount;
    if (workCount < 3) {
        LogWrite1(workCount, "Invalid WorkBuf Size @ShiningText:ROneFrm NG", "E", __LINE__);
        return false;
    }
    // The size comes from dst alone, so src and the three work buffers must be at least this
    // large.
    const int width = dst->width;
    const int height = dst->height;
    const int fieldMode = fp.fieldMode;
    int* textFlags = reinterpret_cast<int*>(work[0]->data);
    const int textStride = work[0]->pitch;
    float* brightness = reinterpret_cast<float*>(work[1]->data);
    const int brightnessStride = work[1]->pitch;
    int* transparentFlags = reinterpret_cast<int*>(work[2]->data);
    const int transparentStride = work[2]->pitch;
    constexpr int kAlpha8Threshold = 128;

    const int threshold = effect_.threshold.ValueAtField(fp);
    const SImageBlock* const blocks[5] = {dst, src, work[0], work[1], work[2]};
    // The fused path needs the CPU, the fast paths switched on, and five images that share no
    // memory.
    const bool fast = cpu && CpuFastPathsEnabled() && ShineBlocksApart(blocks, 5, height);
    if (fast) {
        // Text flags, the glow's seed and the transparent flags in one pass.
        const auto text = PlaneView(textFlags, textStride, width, height, fieldMode);
        const auto bright = PlaneView(brightness, brightnessStride, width, height, fieldMode);
        const auto trans = PlaneView(transparentFlags, transparentStride, width, height, fieldMode);
        SShineFlagsArgs flags;
        flags.text = SShineJudgeTextArgs{
            text.base,
            text.pitchBytes / 4,
            text.width,
            text.height,
            threshold,
            kAlpha8Threshold,
            ShineCpuRef(kBytes4, src->data, src->pitch, width, height, fieldMode)};
        // This reference points at the text plane, but the fused body takes the flag it has just
        // computed instead of reading the plane.
        flags.bright = SShineSetBrightArgs{
            bright.base, bright.pitchBytes / 4, bright.width, bright.height,
            ShineCpuRef(kBytes4, textFlags, textStride, width, height, fieldMode)};
        flags.transparent = SShineJudgeTransparentArgs{
            trans.base,
            trans.pitchBytes / 4,
            trans.width,
            trans.height,
            kAlpha8Threshold,
            ShineCpuRef(kBytes4, src->data, src->pitch, width, height, fieldMode)};
        // Runs the first fused pass over every row of the text plane's view.
        RunShineRows(flags, text.height, ShineFlagsRowsBaseline<SShineFlagsArgs>,
                     ShineFlagsRowsAvx2<SShineFlagsArgs>);
    }
    // Text flags.
    if (!fast && !CSubEffect_ShiningText_JudgeTextOrNoTextPixels(
                     textFlags, textStride, src->data, src->pitch, width, height, fieldMode, stream,
                     threshold, kAlpha8Threshold, cpu)) {
        LogWrite3(width, height, fieldMode, "Func1 @ShiningText:ROneFrm NG", "E", __LINE__);
        LogWrite2(threshold, kAlpha8Threshold, "params", "E", __LINE__);
        return false;
    }
    // Brightness on the text pixels.
    if (!fast && !CSubEffect_ShiningText_SetBrightPixelsOnTextPixels_andSetDrakPixelsOnNoTextPixels(
                     brightness, brightnessStride, textFlags, textStride, width, height, fieldMode,
                     stream, cpu)) {
        LogWrite("Func2 @ShiningText:ROneFrm NG", "E", __LINE__);
        return false;
    }
    // The glow: the brightness plane blurred in place, the destination as scratch.
    const int radius = RoundHalfUp(ByDivisor(effect_.radius.ValueAtField(fp), fp));
    const int radiusX =
        fp.aspect[0] == 0 ? radius : RoundHalfUp(static_cast<double>(radius) / AspectRatioOf(fp));
    // On interlaced passes the vertical radius is halved, rounding up, so a radius of 5 gives 3.
    // The 64-bit sum keeps radius + 1 from overflowing.
    const int radiusY =
        fp.interlaced ? static_cast<int>((static_cast<long long>(radius) + 1) / 2) : radius;
    if (!CSubEffect_BlurAverage_RenderByCUDA_float1(brightness, brightnessStride,
                                                    reinterpret_cast<float*>(dst->data), dst->pitch,
                                                    brightness, brightnessStride, width, height,
                                                    fieldMode, stream, radiusX, radiusY, cpu)) {
        LogWrite("Func3 @ShiningText:ROneFrm NG", "E", __LINE__);
        LogWrite2(radiusX, radiusY, "params", "E", __LINE__);
        return false;
    }
    // Clip and emphasise.
    const float brightnessPercent = effect_.brightness.ValueAtField(fp);
    const int low = 0;
    // high falls as Brightness grows. At 100 %, 255 - 229.5 = 25.5 truncates to 25, so blurred
    // values of 25 or more clip to 255. low stays 0.
    const int high = SaturatingTrunc(255.f - brightnessPercent * 0.9f * 255.f * 0.01f);
    // The shine colour.
    SShiningTextParams_ApplyBrightnessToResultYUYVAndAlpha params;
    params.glowTargetMode = 0;
    params.glowAlphaGain = 6;
    ShineColorOf(effect_.r.ValueAtField(fp), effect_.g.ValueAtField(fp), effect_.b.ValueAtField(fp),
                 &params.shineColorY, &params.shineColorU, &params.shineColorV);
    // strength is the same fraction as the one subtracted for high, so 100 % gives 0.9.
    params.strength = brightnessPercent * 0.9f * 0.01f;
    if (fast) {
        // Clip and result in one pass.
        const auto bright = PlaneView(brightness, brightnessStride, width, height, fieldMode);
        const auto d = PlaneView(dst->data, dst->pitch, width, height, fieldMode);
        SShineResultArgs result;
        result.clip =
            SShineClipArgs{bright.base,   bright.pitchBytes / 4,   bright.width,
                           bright.height, static_cast<float>(low), static_cast<float>(high)};
        result.apply.pDstYUVA = reinterpret_cast<SYuva*>(d.base);
        result.apply.dst_stridePer4 = d.pitchBytes / 4;
        result.apply.width = d.width;
        result.apply.height = d.height;
        result.apply.params = params;
        result.apply.texApplyBrightness_srcYUVA =
            ShineCpuRef(kBytes4, src->data, src->pitch, width, height, fieldMode);
        result.apply.texApplyBrightness_shiningBrightnesses =
            ShineCpuRef(kFloat1, brightness, brightnessStride, width, height, fieldMode);
        result.apply.texApplyBrightness_srcTextOrNoTextPixels =
            ShineCpuRef(kBytes4, textFlags, textStride, width, height, fieldMode);
        result.apply.texApplyBrightness_srcTransparentOrNoTransparentPixels =
            ShineCpuRef(kBytes4, transparentFlags, transparentStride, width, height, fieldMode);
        // Holds the halo over the transparent pixel for every byte value g. It is computed once
        // per frame for the fused pass to look up, and it lives on this stack frame while
        // RunShineRows runs.
        SYuva halo[256];
        const VFloat4 clear{16.f, 128.f, 128.f, 0.f}; // the transparent pixel's element values
        for (int g = 0; g < 256; ++g)
            halo[g] = KShineApply::Halo(params, clear, g);
        result.haloOverTransparent = halo;
        RunShineRows(result, d.height, ShineResultRowsBaseline<SShineResultArgs>,
                     ShineResultRowsAvx2<SShineResultArgs>);
        // The fused path has already written the transparent flags in its first pass, so the clip,
        // transparent-flag and result passes below are skipped.
        return true;
    }
    // The clip must come before the result, because the result reads the clipped plane.
    if (!CSubEffect_ShiningText_ClipAndEmphasizeBrightness(
            brightness, brightnessStride, width, height, fieldMode, stream, static_cast<float>(low),
            static_cast<float>(high), cpu)) {
        LogWrite("Func4 @ShiningText:ROneFrm NG", "E", __LINE__);
        LogWrite2(low, high, "params", "E", __LINE__);
        return false;
    }
    // Transparent flags.
    if (!CSubEffect_ShiningText_JudgeTransparentOrNoTransparentPixels(
            transparentFlags, transparentStride, src->data, src->pitch, width, height, fieldMode,
            stream, kAlpha8Threshold, cpu)) {
        LogWrite("Func5 @ShiningText:ROneFrm NG", "E", __LINE__);
        LogWrite1(kAlpha8Threshold, "params", "E", __LINE__);
        return false;
    }
    // The result.
    if (!CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha(
            dst->data, dst->pitch, src->data, src->pitch, brightness, brightnessStride, textFlags,
            textStride, transparentFlags, transparentStride, width, height, fieldMode, stream,
            params, cpu)) {
        LogWrite("Func6 @ShiningText:ROneFrm NG", "E", __LINE__);
        LogWrite6(params.glowTargetMode, params.glowAlphaGain, params.shineColorY,
                  params.shineColorU, params.shineColorV, SaturatingTrunc(params.strength * 100.f),
                  "params", "E", __LINE__);
        return false;
    }
    return true;
}
