/*
 * Renders a motion-blur or after-image sub-effect by blending each new frame with the result kept
 * from the frame before. Cast clones one of two effect types and records which one in
 * preMultiplyMode_. ParamsFor uses that mode to pick the effect whose blur opacity becomes the
 * blend weight. RenderOneFrame reads the last rendered frame index for the current field from
 * cacheState_ and calls SubEffect_MotionBlur_RenderByCUDA, which either copies the source or runs
 * the blend kernel on the CPU or the GPU; the index is written back only on success. Blending
 * happens only for consecutive frames; any gap or repeat falls back to a plain copy.
 */
#include "effect/SubEffect_MotionBlur.h"

#include "effect/CopyYuva.h"
#include "effect/CpuYuvaTextures.h"
#include "effect/KernelInfoDef.h"
#include "effect/SubEffectRunners.h"
#include "effect/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>

VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_MotionBlur, kernel_SubEffect_MotionBlur,
                        KSubEffectMotionBlur)

bool SubEffect_MotionBlur_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                       int srcStride, int width, int height, int fieldMode,
                                       gpu::StreamHandle stream, const SMotionBlurParams& params,
                                       int frameIndex, int* previousIndex, bool cpu) {
    // Both views are cut with the same width, height and field mode, so the copy or blend stays
    // within the field that fieldMode names.
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    // A view without pixels (a one-row image seen as a field) has nothing to render.
    if (d.width <= 0 || d.height <= 0) {
        *previousIndex = frameIndex;
        return true;
    }
    // Blending needs the result of the frame just before: previous 9 and frame 10 blend, while
    // previous 9 with frame 9 or frame 8 copies instead. The 64-bit sum keeps a previous index of
    // INT_MAX from overflowing.
    const bool follows =
        *previousIndex != CMotionBlurCacheState::kNoResult &&
        static_cast<long long>(frameIndex) == static_cast<long long>(*previousIndex) + 1;
    // The negated comparison also sends a NaN weight to the copy path, because NaN > 0 is false. A
    // copied frame still records its index, so the next frame can blend on top of it.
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
    // Apart from the source texture, dst is the only buffer given to the kernel, so the previous
    // result it blends with must be whatever dst still holds from the last call.
    SSubEffectMotionBlurArgs args;
    args.pDstAndPreviousResult_YUVA = reinterpret_cast<SYuva*>(d.base);
    // The pitch in bytes divided by 4 gives the stride in 4-byte YUVA pixels.
    args.dstAndPreviousResult_YUVA_stridePer4 = d.pitchBytes / 4;
    args.width = d.width;
    args.height = d.height;
    args.params = params;
    // The CPU path uses an unbound reference (null texture) over the same view and runs the kernel
    // row by row with point sampling, matching the filter and read mode of the GPU texture below.
    if (cpu) {
        args.texMotionBlur_src_normalized = TextureRefOf(
            nullptr, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
            gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kNormalizedFloat);
        RunCpuRowsWith<KSubEffectMotionBlur, CpuYuvaPoint>(args);
        *previousIndex = frameIndex;
        return true;
    }
    CTexture2D texture(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kPoint,
                       gpu::TextureReadMode::kNormalizedFloat);
    // A failed bind returns before the launch, so neither dst nor previousIndex is touched.
    if (!texture.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite3(s.width, s.height, s.pitchBytes / 4, "BindSrc @MBlur NG", "E", __LINE__);
        return false;
    }
    args.texMotionBlur_src_normalized = TextureRefOf(
        &texture, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
        gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kNormalizedFloat);
    LaunchShared<KSubEffectMotionBlur>(kKernel_SubEffect_MotionBlur, args, stream);
    // The unbind comes after the launch has been queued on the stream; if it fails, the function
    // returns false and previousIndex keeps its old value.
    if (!texture.Unbind()) {
        LogWrite("UnbindSrc @MBlur NG", "E", __LINE__);
        return false;
    }
    *previousIndex = frameIndex;
    return true;
}

// The pre-multiply type is tried first; if that cast succeeds but cloning fails, the plain type is
// not tried. preMultiplyMode_ changes only on a successful clone, so a failed Cast keeps the
// earlier mode.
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

// Only the effect chosen by preMultiplyMode_ is read. Blur opacity is a percentage: 40 gives a
// previousWeight of 0.4, and 0 or less sends rendering to the copy path.
SMotionBlurParams CSubEffect_MotionBlur::ParamsFor(const FrameParam& fp) {
    CEffectMotionBlur& effect = preMultiplyMode_ ? motionBlur_ : afterImage_;
    SMotionBlurParams params;
    params.preMultiplyMode = preMultiplyMode_;
    params.previousWeight = static_cast<float>(effect.blurOpacity.ValueAtField(fp)) * 0.01f;
    params.reserved = preMultiplyMode_ ? 0.f : 1.f;
    return params;
}

// cacheState_ keeps the previous-frame index per field mode, so the two fields of interlaced video
// each keep their own blend run.
bool CSubEffect_MotionBlur::RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src,
                                           CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @MBlur:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const SMotionBlurParams params = ParamsFor(fp);
    int previous = cacheState_.GetPreviousResultFrameIndex(fp.fieldMode);
    // The smaller of the two blocks bounds the work, so neither buffer is read or written past its
    // own size.
    const int width = std::min(dst->width, src->width);
    const int height = std::min(dst->height, src->height);
    if (!SubEffect_MotionBlur_RenderByCUDA(dst->data, dst->pitch, src->data, src->pitch, width,
                                           height, fp.fieldMode, stream, params, fp.frame,
                                           &previous, cpu)) {
        LogWrite3(width, height, fp.fieldMode, "RByCuda @MBlur:ROneFrm NG", "E", __LINE__);
        LogWrite4(fp.frame, params.preMultiplyMode, SaturatingTrunc(params.previousWeight * 100.f),
                  SaturatingTrunc(params.reserved), "params", "E", __LINE__);
        return false;
    }
    // The index is stored only after a successful render; on failure the cached index stays as it
    // was.
    if (!cacheState_.SetPreviousResultFrameIndex(fp.fieldMode, previous)) {
        LogWrite("SetPrevResFI @MBlur:ROneFrm NG", "E", __LINE__);
        return false;
    }
    return true;
}
