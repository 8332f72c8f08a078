/*
 * Renders a rotated rectangular mask with blurred edges and fades the source through it, for one
 * field or for the whole frame. ParamsFor turns the effect's values at the current field into
 * SMaskParams. SubEffect_Mask_RenderByCUDA then runs four ordered passes. The hard mask is drawn
 * into work 1 and blurred down columns into work 2. It is then blurred along rows into work 3, and
 * finally applied to the source in dst. Each pass runs either on CPU threads or as a kernel on one
 * stream, so each GPU pass is ordered after the one it reads. On the GPU, every input buffer is
 * bound to a point-filtered texture only for its launch.
 */
#include "effect/SubEffect_Mask.h"

#include "effect/CpuYuvaTextures.h"
#include "effect/KernelInfoDef.h"
#include "effect/LineKernelRunners.h"
#include "effect/SubEffectRunners.h"
#include "effect/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>
#include <cmath>

VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Mask, kernel_SubEffect_Mask, KSubEffectMask)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_MaskBlur_column_radiusIndependent,
                        kernel_SubEffect_MaskBlur_column_radiusIndependent,
                        KSubEffectMaskBlurColumn)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_MaskBlur_row_radiusIndependent,
                        kernel_SubEffect_MaskBlur_row_radiusIndependent, KSubEffectMaskBlurRow)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_ApplyMask, kernel_SubEffect_ApplyMask,
                        KSubEffectApplyMask)

namespace {
constexpr float kPi = 3.141593f;

// The column pass on the CPU: strips of columns walked row by row, so that every read and write
// is contiguous. Each column takes exactly the steps of BoxAverageLine on the same samples (the
// alpha byte / 255, as the point fetch of a texel centre reads it).
void RunMaskColumnStripsCpu(const SSubEffectMaskBlurColumnArgs& a, const std::uint8_t* srcBase,
                            int srcPitch) {
    // Works on strips of 64 columns, and each task keeps its running sums for one strip on its own
    // stack. On interlaced output the radius is halved for the field's rows, so a radius of 5
    // becomes 2 and inv becomes 1/5.
    constexpr int kStrip = 64;
    const int width = a.width;
    const int n = a.height;
    if (n <= 0 || width <= 0)
        return;
    int r = a.IsInterlaced ? a.radius / 2 : a.radius;
    if (r < 0)
        r = 0;
    const float inv = 1.f / (2.f * static_cast<float>(r) + 1.f);
    // Reads only byte 3 of each 4-byte pixel, the alpha, scaled to 0..1. The YUV bytes of the hard
    // mask are ignored.
    const auto sample = [&](int x, int row) {
        return static_cast<float>(srcBase[static_cast<long long>(srcPitch) * row + 4LL * x + 3]) /
               255.f;
    };
    // Writes zero YUV and the averaged alpha as a byte, clamped to 0..1 first.
    const auto store = [&](int x, int row, float average) {
        RowOf(a.pDst, a.dst_stridePer4, row)[x] =
            SYuva{0, 0, 0, ByteOfUnit(ClampFloat_0to1(average))};
    };
    tbb::parallel_for(
        tbb::blocked_range<int>(0, (width + kStrip - 1) / kStrip),
        [&](const tbb::blocked_range<int>& strips) {
            float sum[kStrip];
            for (int strip = strips.begin(); strip != strips.end(); ++strip) {
                const int x0 = strip * kStrip;
                const int count = std::min(kStrip, width - x0);
                for (int c = 0; c < count; ++c)
                    sum[c] = 0.f;
                // Builds the first window, rows -r..r, through ClampLineIndex, which takes 2r + 1
                // reads per column.
                if (r < n) {
                    for (int k = -r; k <= r; ++k) {
                        const int row = ClampLineIndex(k, n);
                        for (int c = 0; c < count; ++c)
                            sum[c] += sample(x0 + c, row);
                    }
                } else {
                    // When the radius reaches past the column, the same sum is built in n steps
                    // instead of 2r + 1. Row 0 is counted r + 1 times and row n - 1 an extra r - n
                    // + 1 times. For example, n = 3 and r = 5 give weights 6, 1 and 4, which sum
                    // to 11 = 2r + 1.
                    for (int c = 0; c < count; ++c)
                        sum[c] =
                            static_cast<float>(static_cast<long long>(r) + 1) * sample(x0 + c, 0);
                    for (int k = 1; k < n; ++k)
                        for (int c = 0; c < count; ++c)
                            sum[c] += sample(x0 + c, k);
                    for (int c = 0; c < count; ++c)
                        sum[c] += static_cast<float>(static_cast<long long>(r) - n + 1) *
                                  sample(x0 + c, n - 1);
                }
                for (int c = 0; c < count; ++c)
                    store(x0 + c, 0, sum[c] * inv);
                // Slides the window down one row at a time by adding row i + r and dropping row i
                // - 1 - r, both through ClampLineIndex. Each output costs two reads per column
                // whatever the radius.
                for (int i = 1; i < n; ++i) {
                    const int ahead = ClampLineIndex(static_cast<long long>(i) + r, n);
                    const int behind = ClampLineIndex(static_cast<long long>(i) - 1 - r, n);
                    for (int c = 0; c < count; ++c) {
                        sum[c] = sum[c] + sample(x0 + c, ahead) - sample(x0 + c, behind);
                        store(x0 + c, i, sum[c] * inv);
                    }
                }
            }
        });
}

// Every texture of Mask: a YUVA view, point filter, normalised read.
STextureRef MaskTextureRef(const CTexture2D* texture, const SFieldView<std::uint8_t>& view) {
    return TextureRefOf(texture, view.base, view.pitchBytes, view.width, view.height,
                        gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kPoint,
                        gpu::TextureReadMode::kNormalizedFloat);
}
CTexture2D MaskTexture() {
    return CTexture2D(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kPoint,
                      gpu::TextureReadMode::kNormalizedFloat);
}
bool BindView(CTexture2D& texture, const SFieldView<std::uint8_t>& view) {
    return texture.Bind(view.base, view.width, view.height, view.pitchBytes);
}
SFieldView<std::uint8_t> ViewOf(const std::uint8_t* base, int stride, int width, int height,
                                int fieldMode) {
    return FieldViewOf(const_cast<std::uint8_t*>(base), stride, width, height, fieldMode);
}
} // namespace

// All five views are cut the same way for fieldMode. The passes then use the destination view's
// width and height for every buffer, so the work buffers must be at least that large.
bool SubEffect_Mask_RenderByCUDA(std::uint8_t* dst, int dstStride, std::uint8_t* work1,
                                 int work1Stride, std::uint8_t* work2, int work2Stride,
                                 std::uint8_t* work3, int work3Stride, const std::uint8_t* src,
                                 int srcStride, int width, int height, int fieldMode,
                                 gpu::StreamHandle stream, const SMaskParams& params, bool cpu) {
    const auto d = ViewOf(dst, dstStride, width, height, fieldMode);
    const auto w1 = ViewOf(work1, work1Stride, width, height, fieldMode);
    const auto w2 = ViewOf(work2, work2Stride, width, height, fieldMode);
    const auto w3 = ViewOf(work3, work3Stride, width, height, fieldMode);
    const auto s = ViewOf(src, srcStride, width, height, fieldMode);

    // 1. The hard mask into work 1.
    SSubEffectMaskArgs mask;
    mask.pDst = reinterpret_cast<SYuva*>(w1.base);
    mask.dst_stridePer4 = w1.pitchBytes / 4;
    mask.width = d.width;
    mask.height = d.height;
    mask.params = params;
    mask.cosAngle = std::cos(params.angle);
    mask.sinAngle = std::sin(params.angle);
    // The mask's half extent comes from size times dimension over 200. For example, sizeX 50 on a
    // view 1920 wide gives halfX 480. SaturatingTrunc keeps very large sizes inside int.
    mask.halfX = SaturatingTrunc(params.sizeX * static_cast<float>(d.width) / 200.f);
    mask.halfY = SaturatingTrunc(params.sizeY * static_cast<float>(d.height) / 200.f);
    if (cpu)
        RunCpuRows<KSubEffectMask>(mask);
    else
        LaunchShared<KSubEffectMask>(kKernel_SubEffect_Mask, mask, stream);

    // 2. Column pass, work 1 -> work 2.
    SSubEffectMaskBlurColumnArgs column;
    column.pDst = reinterpret_cast<SYuva*>(w2.base);
    column.dst_stridePer4 = w2.pitchBytes / 4;
    column.width = d.width;
    column.height = d.height;
    column.radius = params.blurRadius;
    column.IsInterlaced = params.isInterlaced;
    // On the CPU the column pass reads work 1's bytes directly. No texture is involved.
    if (cpu) {
        RunMaskColumnStripsCpu(column, w1.base, w1.pitchBytes);
    } else {
        // The texture lives only for this launch. It is unbound once the launch has been queued,
        // and a failed bind stops the render with the earlier passes already queued.
        CTexture2D texMask_work1 = MaskTexture();
        if (!BindView(texMask_work1, w1)) {
            LogWrite("BindW1 @Mask NG", "E", __LINE__);
            return false;
        }
        column.texMask_work1 = MaskTextureRef(&texMask_work1, w1);
        LaunchLines<KSubEffectMaskBlurColumn>(kKernel_SubEffect_MaskBlur_column_radiusIndependent,
                                              column, stream);
        if (!texMask_work1.Unbind()) {
            LogWrite("UnbindW1 @Mask NG", "E", __LINE__);
            return false;
        }
    }

    // 3. Row pass, work 2 -> work 3.
    SSubEffectMaskBlurRowArgs row;
    row.pDst = reinterpret_cast<SYuva*>(w3.base);
    row.dst_stridePer4 = w3.pitchBytes / 4;
    row.width = d.width;
    row.height = d.height;
    row.radius = params.blurRadius;
    row.AspectRatio = params.aspectRatio;
    if (cpu) {
        // The CPU path gets a texture reference with no texture object. The point reads go through
        // the view of work 2.
        row.texMask_work2 = MaskTextureRef(nullptr, w2);
        RunCpuLinesWith<KSubEffectMaskBlurRow, CpuYuvaPoint>(row);
    } else {
        CTexture2D texMask_work2 = MaskTexture();
        if (!BindView(texMask_work2, w2)) {
            LogWrite("BindW2 @Mask NG", "E", __LINE__);
            return false;
        }
        row.texMask_work2 = MaskTextureRef(&texMask_work2, w2);
        LaunchLines<KSubEffectMaskBlurRow>(kKernel_SubEffect_MaskBlur_row_radiusIndependent, row,
                                           stream);
        if (!texMask_work2.Unbind()) {
            LogWrite("UnbindW2 @Mask NG", "E", __LINE__);
            return false;
        }
    }

    // 4. The source faded by the blurred mask.
    SSubEffectApplyMaskArgs apply;
    apply.pDstYUVA = reinterpret_cast<SYuva*>(d.base);
    apply.dst_stridePer4 = d.pitchBytes / 4;
    apply.width = d.width;
    apply.height = d.height;
    // The CPU path finishes here and returns true. Only the GPU path below can fail on binding or
    // unbinding.
    if (cpu) {
        apply.texMask_work3 = MaskTextureRef(nullptr, w3);
        apply.texMask_src = MaskTextureRef(nullptr, s);
        RunCpuRowsWith<KSubEffectApplyMask, CpuYuvaPoint>(apply);
        return true;
    }
    CTexture2D texMask_work3 = MaskTexture();
    CTexture2D texMask_src = MaskTexture();
    // Both textures of the last pass must be bound before the launch, because the kernel reads the
    // blurred mask and the source together.
    if (!BindView(texMask_work3, w3)) {
        LogWrite("BindW3 @Mask NG", "E", __LINE__);
        return false;
    }
    if (!BindView(texMask_src, s)) {
        LogWrite("BindSrc @Mask NG", "E", __LINE__);
        return false;
    }
    apply.texMask_work3 = MaskTextureRef(&texMask_work3, w3);
    apply.texMask_src = MaskTextureRef(&texMask_src, s);
    LaunchShared<KSubEffectApplyMask>(kKernel_SubEffect_ApplyMask, apply, stream);
    if (!texMask_work3.Unbind()) {
        LogWrite("UnbindW3 @Mask NG", "E", __LINE__);
        return false;
    }
    if (!texMask_src.Unbind()) {
        LogWrite("UnbindSrc @Mask NG", "E", __LINE__);
        return false;
    }
    return true;
}

// Fails for any effect that is not a CEffectMask and when cloning fails. Either way effect_ keeps
// whatever it held before, and ParamsFor reads its values from there.
bool CSubEffect_Mask::Cast(const CEffect* effect) {
    const auto* mask = dynamic_cast<const CEffectMask*>(effect);
    if (!mask || !mask->CloneEffect(&effect_)) {
        LogWrite("Cast @Mask NG", "E", __LINE__);
        return false;
    }
    return true;
}

SMaskParams CSubEffect_Mask::ParamsFor(const FrameParam& fp, int width, int height) {
    SMaskParams params;
    // Truncates the position, adds half the dimension and clamps the sum to the int range in long
    // long, so extreme positions cannot wrap. For example, position 100 on width 1920 gives 1060.
    const auto centred = [](double value, int half) {
        const long long sum = static_cast<long long>(SaturatingTruncD(value)) + half;
        return static_cast<int>(sum > 2147483647LL ? 2147483647LL
                                                   : (sum < -2147483648LL ? -2147483648LL : sum));
    };
    params.posX = centred(ByDivisor(effect_.positionX.ValueAtField(fp), fp), width / 2);
    params.posY = centred(ByDivisor(effect_.positionY.ValueAtField(fp), fp), height / 2);
    params.sizeX = effect_.sizeX.ValueAtField(fp);
    params.sizeY = effect_.sizeY.ValueAtField(fp);
    // On interlaced output sizeY is doubled before step 1 turns it into halfY.
    if (fp.interlaced)
        params.sizeY *= 2.f;
    // A half turn leaves a centred rectangle as it was; the remainder keeps the dividend's sign.
    params.angle = std::fmod(effect_.rotate.ValueAtField(fp) * kPi / 180.f, kPi);
    params.inverse = effect_.inverse.ValueAtField(fp);
    // For example, a radius of 2 gives a weight of 0.2. The CPU column pass computes its own
    // weight from the halved interlaced radius, not from this value.
    params.blurRadius = RoundHalfUp(ByDivisor(effect_.edgeBlur.ValueAtField(fp), fp));
    params.blurWeight = 1.f / (2.f * static_cast<float>(params.blurRadius) + 1.f);
    params.isInterlaced = fp.interlaced;
    params.aspectRatio = AspectRatioOf(fp);
    return params;
}

bool CSubEffect_Mask::RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                                     CRenderResources*, const FrameParam& fp, bool cpu) {
    // The stream is fetched only for the GPU path. The CPU path passes a null stream, which the
    // passes never use.
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Mask:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const SMaskParams params = ParamsFor(fp, dst->width, dst->height);
    // The mask needs three work buffers, work[0..2]. If any of them is missing, the render fails
    // with the same log lines as a failed render.
    const bool haveWork = work && work[0] && work[1] && work[2];
    if (!haveWork || !SubEffect_Mask_RenderByCUDA(
                         dst->data, dst->pitch, work[0]->data, work[0]->pitch, work[1]->data,
                         work[1]->pitch, work[2]->data, work[2]->pitch, src->data, src->pitch,
                         dst->width, dst->height, fp.fieldMode, stream, params, cpu)) {
        LogWrite("RByCuda @Mask:ROneFrm NG", "E", __LINE__);
        // The float parameters are truncated to integers for the log, so fractional sizes and
        // angles show only their whole part.
        LogWrite5(params.posX, params.posY, SaturatingTrunc(params.sizeX),
                  SaturatingTrunc(params.sizeY), SaturatingTrunc(params.angle), "params1", "E",
                  __LINE__);
        LogWrite5(params.inverse, params.blurRadius, SaturatingTrunc(params.blurWeight),
                  params.isInterlaced, SaturatingTrunc(params.aspectRatio), "params2", "E",
                  __LINE__);
        return false;
    }
    return true;
}
