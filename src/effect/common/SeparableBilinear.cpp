#include "effect/common/SeparableBilinear.h"

#include "effect/common/CpuFastPaths.h"
#include "effect/common/CpuYuvaAvx2.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace {
struct SRowCache {
    float* rows[2]; // Y, U, V and A planes of width floats each
    int source[2] = {-1, -1};
};

// Source row r mixed horizontally for the columns [x0, x1) (x1 - x0 a multiple of eight):
// top = a (1 - tx) + b tx. The texels of a shift, a halving or an enlargement are loaded and
// rearranged, others gathered.
VMFX_AVX2 void MixRow(const STextureRef& t, const SSeparableAxis& columns, int r, int x0, int x1,
                      int width, float* out) {
    const int* row =
        reinterpret_cast<const int*>(t.base + static_cast<long long>(t.pitchBytes) * r);
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i oneI = _mm256_set1_epi32(1);
    for (int x = x0; x < x1; x += 8) {
        const __m256i i0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.i0 + x));
        const __m256i i1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.i1 + x));
        const __m256 tx = _mm256_loadu_ps(columns.t + x);
        const __m256 rest = _mm256_sub_ps(one, tx);
        const int first = columns.i0[x];
        const __m256i base = _mm256_set1_epi32(first);
        const __m256i pairs = _mm256_cmpeq_epi32(i1, _mm256_add_epi32(i0, oneI));
        __m256i texelsA, texelsB;
        if (_mm256_movemask_epi8(_mm256_and_si256(
                _mm256_cmpeq_epi32(i0, _mm256_add_epi32(base, steps)), pairs)) == -1) {
            // A shift: the texels are two runs of consecutive pixels.
            texelsA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
            texelsB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 1));
        } else if (_mm256_movemask_epi8(_mm256_and_si256(
                       _mm256_cmpeq_epi32(i0,
                                          _mm256_add_epi32(base, _mm256_add_epi32(steps, steps))),
                       pairs)) == -1) {
            // Half size: the even and the odd pixels of sixteen in a row.
            const __m256 low = _mm256_loadu_ps(reinterpret_cast<const float*>(row + first));
            const __m256 high = _mm256_loadu_ps(reinterpret_cast<const float*>(row + first + 8));
            texelsA = _mm256_permute4x64_epi64(
                _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))),
                _MM_SHUFFLE(3, 1, 2, 0));
            texelsB = _mm256_permute4x64_epi64(
                _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))),
                _MM_SHUFFLE(3, 1, 2, 0));
        } else if (first + 8 <= t.width &&
                   _mm256_movemask_epi8(
                       _mm256_cmpgt_epi32(_mm256_sub_epi32(i1, base), _mm256_set1_epi32(7))) == 0 &&
                   _mm256_movemask_epi8(_mm256_cmpgt_epi32(base, i0)) == 0) {
            // Enlarged: every texel lies in the eight pixels from the first.
            const __m256i window =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
            texelsA = _mm256_permutevar8x32_epi32(window, _mm256_sub_epi32(i0, base));
            texelsB = _mm256_permutevar8x32_epi32(window, _mm256_sub_epi32(i1, base));
        } else {
            texelsA = _mm256_i32gather_epi32(row, i0, 4);
            texelsB = _mm256_i32gather_epi32(row, i1, 4);
        }
        const avx2::Yuva8 a = avx2::Unpack(texelsA);
        const avx2::Yuva8 b = avx2::Unpack(texelsB);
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
VMFX_AVX2 const float* CachedRow(SRowCache& cache, int r, int keep, const STextureRef& t,
                                 const SSeparableAxis& columns, int x0, int x1, int width) {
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

struct SRowJob {
    SYuva* dst;
    int dstStridePer4;
    int width;
    const STextureRef* source;
    const SSeparableTaps* taps;
    int x0, x1; // the columns the routine samples lie in [x0, x1)
    SeparablePixel pixel;
    const void* args;
};

VMFX_AVX2 void SeparableRow(const SRowJob& job, SRowCache& cache, int y) {
    SYuva* out = job.dst + static_cast<long long>(job.dstStridePer4) * y;
    const __m256i transparent = avx2::TransparentPixels();
    const int width = job.width;
    const SSeparableAxis& columns = job.taps->columns;
    const SSeparableAxis& rows = job.taps->rows;
    const int vectorEnd = job.x0 + (job.x1 - job.x0) / 8 * 8;
    if (!rows.inside[y]) {
        int x = 0;
        for (; x + 8 <= width; x += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), transparent);
        for (; x < width; ++x)
            out[x] = TransparentYuva();
        return;
    }
    for (int x = 0; x < job.x0; ++x)
        out[x] = TransparentYuva();
    if (vectorEnd > job.x0) {
        const int r0 = rows.i0[y];
        const int r1 = rows.i1[y];
        const float* top = CachedRow(cache, r0, r1, *job.source, columns, job.x0, vectorEnd, width);
        const float* bottom =
            CachedRow(cache, r1, r0, *job.source, columns, job.x0, vectorEnd, width);
        const __m256 ty = _mm256_set1_ps(rows.t[y]);
        const __m256 rest = _mm256_sub_ps(_mm256_set1_ps(1.f), ty);
        for (int x = job.x0; x < vectorEnd; x += 8) {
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
    for (int x = vectorEnd; x < job.x1; ++x)
        job.pixel(job.args, x, y);
    for (int x = job.x1; x < width; ++x)
        out[x] = TransparentYuva();
}
} // namespace

SSeparableTaps SeparableTapsScratch(int width, int height) {
    const std::size_t w = static_cast<std::size_t>(width > 0 ? width : 0);
    const std::size_t h = static_cast<std::size_t>(height > 0 ? height : 0);
    int* columnInts = CpuScratch<int, 20>(3 * w);
    int* rowInts = CpuScratch<int, 21>(3 * h);
    float* weights = CpuScratch<float, 22>(w + h);
    return SSeparableTaps{SSeparableAxis{columnInts, columnInts + w, weights, columnInts + 2 * w},
                          SSeparableAxis{rowInts, rowInts + h, weights + w, rowInts + 2 * h}};
}

void SetSeparableTaps(const SSeparableAxis& axis, int index, float position, bool inside,
                      int size) {
    // CpuYuvaLinear::Read4 at u = position + 0.5.
    float f = (position + 0.5f) - 0.5f;
    f = f > 0.f ? (f < float(size - 1) ? f : float(size - 1)) : 0.f;
    const int i = static_cast<int>(f);
    axis.i0[index] = i;
    axis.i1[index] = i + 1 < size ? i + 1 : size - 1;
    axis.t[index] = f - float(i);
    axis.inside[index] = inside ? -1 : 0;
}

void RunSeparableBilinear(SYuva* dst, int dstStridePer4, int width, int height,
                          const STextureRef& source, const SSeparableTaps& taps,
                          SeparablePixel pixel, const void* args) {
    int x0 = width;
    int x1 = 0;
    for (int x = 0; x < width; ++x)
        if (taps.columns.inside[x]) {
            x0 = x < x0 ? x : x0;
            x1 = x + 1;
        }
    if (x1 <= x0)
        x0 = x1 = 0;
    const SRowJob job{dst, dstStridePer4, width, &source, &taps, x0, x1, pixel, args};
    const std::size_t planes = static_cast<std::size_t>(width) * 8;
    // Isolated: while it waits, this thread must not take up another frame's operation, which
    // would refill the taps under the rows still reading them.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, height, 16),
                          [&](const tbb::blocked_range<int>& range) {
                              const SRowJob local = job; // see RunCpuRowsWith
                              float* buffer = CpuScratch<float, 23>(planes);
                              SRowCache cache;
                              cache.rows[0] = buffer;
                              cache.rows[1] = buffer + planes / 2;
                              for (int y = range.begin(); y != range.end(); ++y)
                                  SeparableRow(local, cache, y);
                          });
    });
}
