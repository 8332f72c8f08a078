/*
 * Renders the box blur of one YUVA image. Cast must run first: it fills effect_ and applyCount_,
 * which RadiiFor and RenderOneFrame read. RenderOneFrame turns the X and Y settings into pixel
 * radii, limits the size to all three images and passes the buffers to
 * SubEffect_BlurAverage_RenderByCUDA. That function works on the field view of fieldMode, copies
 * the source when both radii are 0, and otherwise runs one or two applications of running-sum
 * passes through the work image.
 */
#include "effect/blur/SubEffect_BlurAverage.h"

#include "effect/blur/BlurPasses.h"
#include "effect/common/CopyYuva.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"
#include "pixel/FieldView.h"

#include <algorithm>

namespace {
// The texts logged when binding or unbinding a pass's source fails, one pair per direction.
const SBlurPassMessages kYPass{"Bind YSrc @BlurAverage NG", "Unbind YSrc @BlurAverage NG"};
const SBlurPassMessages kXPass{"Bind XSrc @BlurAverage NG", "Unbind XSrc @BlurAverage NG"};
} // namespace

bool SubEffect_BlurAverage_RenderByCUDA(std::uint8_t* dst, int dstStride, std::uint8_t* work,
                                        int workStride, const std::uint8_t* src, int srcStride,
                                        int width, int height, int fieldMode,
                                        gpu::StreamHandle stream, int radiusX, int radiusY,
                                        int applyCount, bool cpu) {
    // Only one or two applications are supported; any other count is logged with the image size
    // and rejected before any pixel is touched.
    if (applyCount != 1 && applyCount != 2) {
        LogWrite4(applyCount, width, height, fieldMode, "Invalid AplyCnt@BlurAverage", "E",
                  __LINE__);
        return false;
    }
    // All three views take the same field of the same size, so the passes below can use the
    // destination's width and height for every buffer.
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto w = FieldViewOf(work, workStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    // A view without pixels (a one-row image seen as a field) has nothing to render.
    if (d.width <= 0 || d.height <= 0)
        return true;
    // Negative radii count as 0, so a negative radius in one direction skips that direction.
    const int rx = std::max(radiusX, 0);
    const int ry = std::max(radiusY, 0);
    // With both radii 0 the blur is the identity, so a plain view copy replaces the passes.
    if (rx == 0 && ry == 0) {
        if (!CopyYuvaView(d.base, d.pitchBytes, s.base, s.pitchBytes, d.width, d.height, stream,
                          cpu)) {
            LogWrite("MemcpyAsync @BlurAverage NG", "E", __LINE__);
            return false;
        }
        return true;
    }
    // Application 1 reads the source; application 2 reads the destination written by application
    // 1, so the second box blur acts on the first one's output.
    for (int application = 1; application <= applyCount; ++application) {
        const std::uint8_t* from = application == 1 ? s.base : d.base;
        int fromStride = application == 1 ? s.pitchBytes : d.pitchBytes;
        // Both directions: the vertical pass writes the work image and the horizontal pass reads
        // it back into the destination, so each application ends in d.
        if (rx > 0 && ry > 0) {
            if (!RunBlurPassYuva(true, w.base, w.pitchBytes, from, fromStride, d.width, d.height,
                                 ry, stream, cpu, kYPass) ||
                !RunBlurPassYuva(false, d.base, d.pitchBytes, w.base, w.pitchBytes, d.width,
                                 d.height, rx, stream, cpu, kXPass))
                return false;
            continue;
        }
        // One direction only: a single pass per application; with two applications the first
        // goes into the work image and the second from there into the destination.
        const bool vertical = rx == 0;
        const int radius = vertical ? ry : rx;
        const SBlurPassMessages& messages = vertical ? kYPass : kXPass;
        // With applyCount 2 the first single pass writes into w and the second reads w into d (s
        // to w to d); with applyCount 1 it goes straight from s to d.
        std::uint8_t* to = applyCount == 2 && application == 1 ? w.base : d.base;
        const int toStride = applyCount == 2 && application == 1 ? w.pitchBytes : d.pitchBytes;
        if (applyCount == 2 && application == 2) {
            from = w.base;
            fromStride = w.pitchBytes;
        }
        if (!RunBlurPassYuva(vertical, to, toStride, from, fromStride, d.width, d.height, radius,
                             stream, cpu, messages))
            return false;
    }
    return true;
}

// Rejects any effect that is not a blur-average effect, leaving the previous settings in place.
bool CSubEffect_BlurAverage::Cast(const CEffect* effect) {
    const auto* blur = dynamic_cast<const CEffectBlurAverage*>(effect);
    if (!blur) {
        LogWrite("Cast @BlurAv NG", "E", __LINE__);
        return false;
    }
    effect_.effectId = blur->effectId;
    if (!blur->CloneEffect(&effect_)) {
        LogWrite("Cast @BlurAv NG", "E", __LINE__);
        return false;
    }
    // The effect id kEffectBlur selects two applications; every other id selects one.
    applyCount_ = blur->effectId == kEffectBlur ? 2 : 1;
    return true;
}

SBlurRadii CSubEffect_BlurAverage::RadiiFor(const FrameParam& fp) {
    SBlurRadii radii;
    radii.radiusX = RoundHalfUp(ByDivisor(effect_.x.ValueAtField(fp), fp));
    radii.radiusY = RoundHalfUp(ByDivisor(effect_.y.ValueAtField(fp), fp));
    // A field holds every other row, so the vertical radius is halved with halves rounded up, e.g.
    // 5 becomes 3; the long long sum keeps the largest int from overflowing.
    if (fp.interlaced)
        radii.radiusY = static_cast<int>((static_cast<long long>(radii.radiusY) + 1) / 2);
    return radii;
}

bool CSubEffect_BlurAverage::RenderOneFrame(SImageBlock* dst, SImageBlock* const* work,
                                            SImageBlock* src, CRenderResources*,
                                            const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    // The stream is needed only on the GPU; the CPU path passes a null stream.
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @BlurAv:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const SBlurRadii radii = RadiiFor(fp);
    SImageBlock* w = work[0];
    // Taking the smallest width and height of the three images keeps every pass inside each
    // buffer.
    const int width = std::min({dst->width, src->width, w->width});
    const int height = std::min({dst->height, src->height, w->height});
    if (!SubEffect_BlurAverage_RenderByCUDA(dst->data, dst->pitch, w->data, w->pitch, src->data,
                                            src->pitch, width, height, fp.fieldMode, stream,
                                            radii.radiusX, radii.radiusY, applyCount_, cpu)) {
        LogWrite3(width, height, fp.fieldMode, "RByCuda @BlurAv:ROneFrm NG", "E", __LINE__);
        LogWrite3(radii.radiusX, radii.radiusY, applyCount_, "params", "E", __LINE__);
        return false;
    }
    return true;
}
