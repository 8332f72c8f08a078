#include "effect/resize/SubEffect_Resize.h"

#include "effect/common/CpuFastPath.h"
#include "effect/common/CpuFastPaths.h"
#include "effect/common/CpuYuvaAvx2.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <tbb/task_arena.h>

#include <algorithm>

VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Resize, kernel_SubEffect_Resize, KSubEffectResize)

namespace {
// The CPU fast path of KSubEffectResize. The scale is separable: the source position, the
// texel pair and the weight of a column depend on x alone, those of a row on y alone, so both
// are worked out once per frame, with the routine's own expressions. The bilinear mix
// top = a (1 - tx) + b tx is a function of the source row and the output column, so each source
// row is mixed horizontally once (eight columns per step) and kept while the next output rows
// use it; the vertical mix and the rounding follow per output row. Every float operation is the
// routine's, in its order, so the bytes are the generic row loop's.
struct SResizeAxis {
    int* i0;     // first texel
    int* i1;     // second texel
    float* t;    // weight of the second
    int* inside; // -1 where the routine samples, 0 where it writes transparent
};

// The axis taps of CpuYuvaLinear::Read4 at source position s (read at s + 0.5), and the
// routine's inside test against the view's extent.
void FillAxis(const SResizeAxis& axis, int index, float s, float extent, int size) {
    float f = (s + 0.5f) - 0.5f;
    f = f > 0.f ? (f < float(size - 1) ? f : float(size - 1)) : 0.f;
    const int i = static_cast<int>(f);
    axis.i0[index] = i;
    axis.i1[index] = i + 1 < size ? i + 1 : size - 1;
    axis.t[index] = f - float(i);
    axis.inside[index] = s >= 0.f && s < extent ? -1 : 0;
}

struct SResizeRowCache {
    float* rows[2]; // Y, U, V and A planes of width floats each
    int source[2] = {-1, -1};
};

// Source row r mixed horizontally for the columns [x0, x1) (x1 - x0 a multiple of eight).
VMFX_AVX2 void MixRow(const STextureRef& t, const SResizeAxis& columns, int r, int x0, int x1,
                      int width, float* out) {
    const int* row =
        reinterpret_cast<const int*>(t.base + static_cast<long long>(t.pitchBytes) * r);
    const __m256 one = _mm256_set1_ps(1.f);
    for (int x = x0; x < x1; x += 8) {
        const __m256i i0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.i0 + x));
        const __m256i i1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.i1 + x));
        const __m256 tx = _mm256_loadu_ps(columns.t + x);
        const __m256 rest = _mm256_sub_ps(one, tx);
        const avx2::Yuva8 a = avx2::Unpack(_mm256_i32gather_epi32(row, i0, 4));
        const avx2::Yuva8 b = avx2::Unpack(_mm256_i32gather_epi32(row, i1, 4));
        _mm256_storeu_ps(out + x, _mm256_add_ps(_mm256_mul_ps(a.y, rest), _mm256_mul_ps(b.y, tx)));
        _mm256_storeu_ps(out + width + x,
                         _mm256_add_ps(_mm256_mul_ps(a.u, rest), _mm256_mul_ps(b.u, tx)));
        _mm256_storeu_ps(out + 2 * width + x,
                         _mm256_add_ps(_mm256_mul_ps(a.v, rest), _mm256_mul_ps(b.v, tx)));
        _mm256_storeu_ps(out + 3 * width + x,
                         _mm256_add_ps(_mm256_mul_ps(a.a, rest), _mm256_mul_ps(b.a, tx)));
    }
}

// The mixed source row r, from the cache or mixed now into the slot that keep does not hold.
VMFX_AVX2 const float* CachedRow(SResizeRowCache& cache, int r, int keep, const STextureRef& t,
                                 const SResizeAxis& columns, int x0, int x1, int width) {
    for (int slot = 0; slot < 2; ++slot)
        if (cache.source[slot] == r)
            return cache.rows[slot];
    const int slot = cache.source[0] == keep ? 1 : 0;
    MixRow(t, columns, r, x0, x1, width, cache.rows[slot]);
    cache.source[slot] = r;
    return cache.rows[slot];
}

// The vertical mix of one plane for eight columns, rounded as YuvaOfUnit rounds. A bilinear mix
// of bytes stays within 0 .. 255 plus a few ulps, where ByteOfUnit(value / 255) is
// trunc(value + 0.5) (see avx2::ByteOfScaled).
VMFX_AVX2 inline __m256i MixPlane(const float* top, const float* bottom, __m256 rest, __m256 ty) {
    const __m256 value = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(top), rest),
                                       _mm256_mul_ps(_mm256_loadu_ps(bottom), ty));
    return _mm256_cvttps_epi32(_mm256_add_ps(value, _mm256_set1_ps(0.5f)));
}

// Eight pixels from their four component vectors (each 0 .. 255).
VMFX_AVX2 inline __m256i Interleave(__m256i y, __m256i u, __m256i v, __m256i a) {
    // Per 128-bit lane: y0..3 u0..3 v0..3 a0..3 as bytes, then pixel by pixel.
    const __m256i planar =
        _mm256_packus_epi16(_mm256_packus_epi32(y, u), _mm256_packus_epi32(v, a));
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0,
                                           4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm256_shuffle_epi8(planar, order);
}

VMFX_AVX2 void ResizeRowAvx2(const SSubEffectResizeArgs& a, const SResizeAxis& columns,
                             const SResizeAxis& rows, int x0, int x1, SResizeRowCache& cache,
                             int y) {
    SYuva* out = RowOf(a.pDst, a.dst_stridePer4, y);
    const __m256i transparent = avx2::TransparentPixels();
    const int width = a.width;
    const int vectorEnd = x0 + (x1 - x0) / 8 * 8;
    if (!rows.inside[y]) {
        int x = 0;
        for (; x + 8 <= width; x += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), transparent);
        for (; x < width; ++x)
            out[x] = TransparentYuva();
        return;
    }
    for (int x = 0; x < x0; ++x)
        out[x] = TransparentYuva();
    if (vectorEnd > x0) {
        const STextureRef& t = a.texResize_src;
        const int r0 = rows.i0[y];
        const int r1 = rows.i1[y];
        const float* top = CachedRow(cache, r0, r1, t, columns, x0, vectorEnd, width);
        const float* bottom = CachedRow(cache, r1, r0, t, columns, x0, vectorEnd, width);
        const __m256 ty = _mm256_set1_ps(rows.t[y]);
        const __m256 rest = _mm256_sub_ps(_mm256_set1_ps(1.f), ty);
        for (int x = x0; x < vectorEnd; x += 8) {
            const __m256i inside =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.inside + x));
            const __m256i pixels =
                Interleave(MixPlane(top + x, bottom + x, rest, ty),
                           MixPlane(top + width + x, bottom + width + x, rest, ty),
                           MixPlane(top + 2 * width + x, bottom + 2 * width + x, rest, ty),
                           MixPlane(top + 3 * width + x, bottom + 3 * width + x, rest, ty));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                                _mm256_blendv_epi8(transparent, pixels, inside));
        }
    }
    for (int x = vectorEnd; x < x1; ++x)
        KSubEffectResize::Pixel<CpuYuvaLinear, ExactMath>(a, x, y);
    for (int x = x1; x < width; ++x)
        out[x] = TransparentYuva();
}

bool ResizeRowsFast(const SSubEffectResizeArgs& a) {
    const STextureRef& t = a.texResize_src;
    if (!CpuFastPathEnabled() || a.sizeX == 0.f || a.sizeY == 0.f || t.width != a.width ||
        t.height != a.height)
        return false;
    const float w = static_cast<float>(a.width);
    const float h = static_cast<float>(a.height);
    const std::size_t width = static_cast<std::size_t>(a.width);
    const std::size_t height = static_cast<std::size_t>(a.height);
    int* columnInts = CpuScratch<int, 20>(3 * width);
    int* rowInts = CpuScratch<int, 21>(3 * height);
    const SResizeAxis columns{columnInts, columnInts + width, CpuScratch<float, 22>(width),
                              columnInts + 2 * width};
    const SResizeAxis rows{rowInts, rowInts + height, CpuScratch<float, 23>(height),
                           rowInts + 2 * height};
    // The routine's source position of a column and of a row; [x0, x1) spans the columns it
    // samples.
    int x0 = a.width;
    int x1 = 0;
    for (int x = 0; x < a.width; ++x) {
        const float sx = ExactMath::Div(static_cast<float>(x), a.sizeX) -
                         (ExactMath::Rcp(a.sizeX) - 1.f) * w / 2.f;
        FillAxis(columns, x, sx, w, t.width);
        if (columns.inside[x]) {
            x0 = x < x0 ? x : x0;
            x1 = x + 1;
        }
    }
    for (int y = 0; y < a.height; ++y) {
        const float sy = ExactMath::Div(static_cast<float>(y), a.sizeY) -
                         (ExactMath::Rcp(a.sizeY) - 1.f) * h / 2.f;
        FillAxis(rows, y, sy, h, t.height);
    }
    if (x1 <= x0)
        x0 = x1 = 0;
    // Isolated: while it waits, this thread must not take up another frame's Resize, which
    // would refill the tables above under the rows still reading them.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, a.height, 16),
                          [&](const tbb::blocked_range<int>& range) {
                              const SSubEffectResizeArgs local = a; // see RunCpuRowsWith
                              float* planes = CpuScratch<float, 24>(8 * width);
                              SResizeRowCache cache;
                              cache.rows[0] = planes;
                              cache.rows[1] = planes + 4 * width;
                              for (int y = range.begin(); y != range.end(); ++y)
                                  ResizeRowAvx2(local, columns, rows, x0, x1, cache, y);
                          });
    });
    return true;
}
} // namespace

bool SubEffect_Resize_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                   int srcStride, int width, int height, int fieldMode,
                                   gpu::StreamHandle stream, const SResizeFactors& factors,
                                   bool cpu) {
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    // A view without pixels (a one-row image seen as a field) has nothing to render.
    if (d.width <= 0 || d.height <= 0)
        return true;
    SSubEffectResizeArgs args;
    args.pDst = reinterpret_cast<SYuva*>(d.base);
    args.dst_stridePer4 = d.pitchBytes / 4;
    args.width = d.width;
    args.height = d.height;
    args.sizeX = factors.sizeX;
    args.sizeY = factors.sizeY;
    if (cpu) {
        args.texResize_src = TextureRefOf(
            nullptr, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
            gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
        if (!ResizeRowsFast(args))
            RunCpuRowsWith<KSubEffectResize, CpuYuvaLinear>(args);
        return true;
    }
    CTexture2D texResize_src(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                             gpu::TextureReadMode::kNormalizedFloat);
    if (!texResize_src.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite3(s.width, s.height, s.pitchBytes / 4, "Bind @Resize NG", "E", __LINE__);
        return false;
    }
    args.texResize_src = TextureRefOf(
        &texResize_src, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
        gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
    LaunchShared<KSubEffectResize>(kKernel_SubEffect_Resize, args, stream);
    if (!texResize_src.Unbind()) {
        LogWrite("Unbind @Resize NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CSubEffect_Resize::Cast(const CEffect* effect) {
    const auto* resize = dynamic_cast<const CEffectResize*>(effect);
    if (!resize || !resize->CloneEffect(&effect_)) {
        LogWrite("Cast @Resize NG", "E", __LINE__);
        return false;
    }
    return true;
}

SResizeFactors CSubEffect_Resize::FactorsFor(const FrameParam& fp) {
    return SResizeFactors{effect_.x.ValueAtField(fp) * 0.01f, effect_.y.ValueAtField(fp) * 0.01f};
}

bool CSubEffect_Resize::RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src,
                                       CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Resize:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const SResizeFactors factors = FactorsFor(fp);
    if (!SubEffect_Resize_RenderByCUDA(
            dst->data, dst->pitch, src->data, src->pitch, std::min(dst->width, src->width),
            std::min(dst->height, src->height), fp.fieldMode, stream, factors, cpu)) {
        LogWrite("RByCuda @Resize:ROneFrm NG", "E", __LINE__);
        LogWrite2(SaturatingTrunc(factors.sizeX), SaturatingTrunc(factors.sizeY), "params", "E",
                  __LINE__);
        return false;
    }
    return true;
}
