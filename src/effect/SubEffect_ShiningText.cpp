/*
 * Renders a glow around flagged text pixels in six steps over three work planes. First, an int
 * plane flags pixels using a threshold and an alpha threshold. A float brightness plane is then
 * set from those flags, blurred in place into a glow, and clipped between a low and a high bound.
 * A second int plane flags pixels by alpha alone. A final kernel combines the source, the
 * brightness and both flag planes with the shine colour to write the destination. Each step wraps
 * its inputs in CShineTexture, which binds a GPU texture only off the CPU path, and runs its
 * kernel through RunShine. The order matters, since each step reads planes written by earlier
 * ones.
 */
#include "effect/SubEffect_ShiningText.h"

#include "effect/CpuBlurTextures.h"
#include "effect/CpuYuvaTextures.h"
#include "effect/KernelInfoDef.h"
#include "effect/SubEffectRunners.h"
#include "effect/SubEffectValues.h"
#include "effect/SubEffect_BlurAverage_Float1.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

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
    // Reads the four bytes of the nearest texel as unscaled 0..255 floats, matching the
    // element-type read mode of this file's GPU textures; an int flag plane is read this way as
    // its four bytes.
    static inline VFloat4 Read4(const STextureRef& t, float u, float v) {
        const std::uint8_t* p =
            cpu_yuva::TexelAt(t, CpuYuvaPoint::Index(u, t.width), CpuYuvaPoint::Index(v, t.height));
        return VFloat4{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    }
    // Float planes go through the shared point fetch.
    static inline float Read1(const STextureRef& t, float u, float v) {
        return CpuFloatPoint::Read1(t, u, v);
    }
};

// A named texture of Shine over a field view; bound on the GPU path only.
class CShineTexture {
public:
    // The reference always covers the field view. On the CPU path it is used as is, without a
    // handle; on the GPU path Bind adds the handle.
    CShineTexture(bool cpu, gpu::TextureFormat format, const void* base, int stride, int width,
                  int height, int fieldMode)
        : cpu_(cpu),
          texture_(format, gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kElementType) {
        const auto view =
            FieldViewOf(static_cast<const std::uint8_t*>(base), stride, width, height, fieldMode);
        ref_ = CpuTextureOf(view.base, view.pitchBytes, view.width, view.height, format,
                            gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kElementType);
    }
    // On the GPU path, Bind must come before Ref is handed to a kernel, because only then does
    // ref_ carry the bound texture's handle.
    bool Bind() {
        if (cpu_)
            return true;
        if (!texture_.Bind(ref_.base, ref_.width, ref_.height, ref_.pitchBytes))
            return false;
        ref_.handle = texture_.Handle();
        return true;
    }
    // Nothing is bound on the CPU path, so Unbind succeeds there unconditionally.
    bool Unbind() { return cpu_ || texture_.Unbind(); }
    const STextureRef& Ref() const { return ref_; }

private:
    bool cpu_;
    CTexture2D texture_;
    STextureRef ref_;
};

// The int flag planes are bound with this 4-byte texel format too, one texel per int element.
constexpr gpu::TextureFormat kBytes4 = gpu::TextureFormat::kUnsigned8x4;
constexpr gpu::TextureFormat kFloat1 = gpu::TextureFormat::kFloat32x1;

// Chooses between the CPU row runner with Shine's fetches and a GPU launch on the given stream;
// the argument struct is the same for both.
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
} // namespace

// Converts RGB to Y, Cb and Cr with integer coefficients. White gives Y (56100 + 4080) / 255 =
// 236, Cb 128 and Cr 128; black gives 16, 128, 128. Only Y is clamped to the int range, so
// out-of-range input can push it outside 0..255, while Cb and Cr are clamped to 0..255.
void ShineColorOf(int r, int g, int b, int* y, int* cb, int* cr) {
    // 64-bit intermediates: package values outside 0..255 must not overflow.
    const long long R = r, G = g, B = b;
    const auto clamp = [](long long v) {
        return static_cast<int>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    const long long luma = (47 * R + 157 * G + 16 * B + 4080) / 255;
    *y = static_cast<int>(luma < -2147483647LL ? -2147483647LL
                                               : (luma > 2147483647LL ? 2147483647LL : luma));
    *cb = clamp((2 * (112 * B - 86 * G - 26 * R) + 65280) / 510);
    *cr = clamp((2 * (112 * R - 102 * G - 10 * B) + 65280) / 510);
}

bool CSubEffect_ShiningText_JudgeTextOrNoTextPixels(int* dst, int dstStride,
                                                    const std::uint8_t* srcYuva, int srcStride,
                                                    int width, int height, int fieldMode,
                                                    gpu::StreamHandle stream, int yThreshold,
                                                    int alpha8Threshold, bool cpu) {
    // The destination int plane and the source image are cut to the same field view, so each flag
    // lines up with its pixel.
    const auto d = PlaneView(dst, dstStride, width, height, fieldMode);
    CShineTexture src(cpu, kBytes4, srcYuva, srcStride, width, height, fieldMode);
    if (!src.Bind()) {
        LogWrite("Bind @CSubEffect_ShiningText_JudgeTextOrNoTextPixels NG", "E", __LINE__);
        return false;
    }
    // The stride is passed in 4-byte ints, hence the division of the byte pitch by 4.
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
    // The text-flag plane written by the judge step is read back here as a 4-byte texture.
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

// Works in place on the brightness plane, so it binds no texture and returns true unconditionally.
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
    // Same layout as the text judgement, but only the alpha threshold is passed.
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
    // All four inputs share the output's size and field mode: the brightness plane is a float
    // texture, while the source and both flag planes are 4-byte textures.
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
    // Unbinding follows the bind order and stops at the first failure; the index selects the
    // message for the texture whose unbind failed.
    const char* const unbindMessages[4] = {
        "Unbind 1 @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
        "Unbind 2 @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
        "Unbind 3 @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG",
        "Unbind 4 @CSubEffect_ShiningText_ApplyBrightnessToResultYUYVAndAlpha NG"};
    CShineTexture* const textures[4] = {&src, &shine, &text, &trans};
    for (int i = 0; i < 4; ++i) {
        if (!textures[i]->Unbind()) {
            LogWrite(unbindMessages[i], "E", __LINE__);
            return false;
        }
    }
    return true;
}

// Only CEffectShiningText is accepted; a failed cast or clone logs an entry and returns false.
bool CSubEffect_ShiningText::Cast(const CEffect* effect) {
    const auto* shine = dynamic_cast<const CEffectShiningText*>(effect);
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
    // Counts non-null work buffers up to three, stopping at the first null, so a null first entry
    // counts as zero even if later entries are set.
    int workCount = 0;
    while (work && workCount < 3 && work[workCount])
        ++workCount;
    if (workCount < 3) {
        LogWrite1(workCount, "Invalid WorkBuf Size @ShiningText:ROneFrm NG", "E", __LINE__);
        return false;
    }
    // Every step uses dst's size, so src and all three work buffers must be at least that large.
    const int width = dst->width;
    const int height = dst->height;
    const int fieldMode = fp.fieldMode;
    // work[0] holds int text flags, work[1] float brightness and work[2] int transparent flags,
    // each a 4-byte value per pixel.
    int* textFlags = reinterpret_cast<int*>(work[0]->data);
    const int textStride = work[0]->pitch;
    float* brightness = reinterpret_cast<float*>(work[1]->data);
    const int brightnessStride = work[1]->pitch;
    int* transparentFlags = reinterpret_cast<int*>(work[2]->data);
    const int transparentStride = work[2]->pitch;
    // Alpha 128 out of 255 is the threshold for both flag planes.
    constexpr int kAlpha8Threshold = 128;

    // Text flags.
    const int threshold = effect_.threshold.ValueAtField(fp);
    if (!CSubEffect_ShiningText_JudgeTextOrNoTextPixels(textFlags, textStride, src->data,
                                                        src->pitch, width, height, fieldMode,
                                                        stream, threshold, kAlpha8Threshold, cpu)) {
        LogWrite3(width, height, fieldMode, "Func1 @ShiningText:ROneFrm NG", "E", __LINE__);
        LogWrite2(threshold, kAlpha8Threshold, "params", "E", __LINE__);
        return false;
    }
    // Brightness on the text pixels.
    if (!CSubEffect_ShiningText_SetBrightPixelsOnTextPixels_andSetDrakPixelsOnNoTextPixels(
            brightness, brightnessStride, textFlags, textStride, width, height, fieldMode, stream,
            cpu)) {
        LogWrite("Func2 @ShiningText:ROneFrm NG", "E", __LINE__);
        return false;
    }
    // The glow: the brightness plane blurred in place, the destination as scratch.
    const int radius = RoundHalfUp(ByDivisor(effect_.radius.ValueAtField(fp), fp));
    // radiusX is the divisor-scaled radius divided by the aspect ratio, unless aspect[0] is 0, in
    // which case the radius is used as is.
    const int radiusX =
        fp.aspect[0] == 0 ? radius : RoundHalfUp(static_cast<double>(radius) / AspectRatioOf(fp));
    // For interlaced input the vertical radius is halved and rounded up, since a field has half
    // the rows: radius 5 gives 3. The 64-bit add keeps a radius of INT_MAX from overflowing.
    const int radiusY =
        fp.interlaced ? static_cast<int>((static_cast<long long>(radius) + 1) / 2) : radius;
    // dst can serve as scratch here because no later step reads it, and the apply step writes dst
    // again at the end.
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
    // high falls as brightness rises: 0% keeps 255, while 100% gives 255 - 229.5 = 25.5, truncated
    // to 25. low stays 0.
    const int low = 0;
    const int high = SaturatingTrunc(255.f - brightnessPercent * 0.9f * 255.f * 0.01f);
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
    // The shine colour and the result.
    SShiningTextParams_ApplyBrightnessToResultYUYVAndAlpha params;
    // Glow target mode 0 and alpha gain 6 are fixed; only the colour and the strength follow the
    // effect.
    params.glowTargetMode = 0;
    params.glowAlphaGain = 6;
    ShineColorOf(effect_.r.ValueAtField(fp), effect_.g.ValueAtField(fp), effect_.b.ValueAtField(fp),
                 &params.shineColorY, &params.shineColorU, &params.shineColorV);
    // The strength uses the same 0.9 scale as high, so 100% gives 0.9.
    params.strength = brightnessPercent * 0.9f * 0.01f;
    // Apply must run last: it reads the brightness plane and both flag planes written above, and
    // it overwrites dst, which the blur used as scratch.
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
