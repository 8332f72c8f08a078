/*
 * Blurs a single-channel float plane: a vertical pass from src into work with radiusY, then a
 * horizontal pass from work into dst with radiusX, both on the field view of fieldMode. Both
 * passes always run, even with a radius of 0.
 */
#include "effect/blur/SubEffect_BlurAverage_Float1.h"

#include "effect/blur/BlurPasses.h"
#include "pixel/FieldView.h"

bool CSubEffect_BlurAverage_RenderByCUDA_float1(float* dst, int dstStride, float* work,
                                                int workStride, const float* src, int srcStride,
                                                int width, int height, int fieldMode,
                                                gpu::StreamHandle stream, int radiusX, int radiusY,
                                                bool cpu) {
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto w = FieldViewOf(work, workStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    // A view without pixels (a one-row image seen as a field) has nothing to render.
    if (d.width <= 0 || d.height <= 0)
        return true;
    // Static, so the message pairs are built once and live beyond each call.
    static const SBlurPassMessages kY{"Bind Ysrc @CSubEffect_BlurAverage_RenderByCUDA_float1 NG",
                                      "UnBind Ysrc @CSubEffect_BlurAverage_RenderByCUDA_float1 NG"};
    static const SBlurPassMessages kX{"Bind Xsrc @CSubEffect_BlurAverage_RenderByCUDA_float1 NG",
                                      "UnBind Xsrc @CSubEffect_BlurAverage_RenderByCUDA_float1 NG"};
    // The vertical pass must come first because the horizontal pass reads its result from work; a
    // failure stops before the second pass.
    if (!RunBlurPassFloat1(true, w.base, w.pitchBytes, s.base, s.pitchBytes, d.width, d.height,
                           radiusY, stream, cpu, kY))
        return false;
    return RunBlurPassFloat1(false, d.base, d.pitchBytes, w.base, w.pitchBytes, d.width, d.height,
                             radiusX, stream, cpu, kX);
}
