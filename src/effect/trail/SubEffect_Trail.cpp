/*
 * Renders a particle trail in two passes over one field view. Trail_1 writes a particle sample
 * into the work image for every pixel: it searches along a step vector for the first source pixel
 * whose alpha reaches one half. Trail_2 then reads the work image at a drift offset and lays it
 * over the source into the destination. SubEffect_Trail_RenderByCUDA builds both argument records
 * from STrailParams and runs the passes in that order, either on a GPU stream with bound linear
 * textures or on the CPU. On the CPU it uses the generic row loops or the fast paths here.
 * CSubEffect_Trail turns the effect's keyed values into STrailParams per field and passes the
 * first work image.
 */
#include "effect/trail/SubEffect_Trail.h"

#include "effect/common/CpuFastPaths.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"
#include "model/FieldTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Kernel descriptors that pair each launch name with its per-pixel routine type; LaunchShared uses
// them below.
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Trail_1, kernel_SubEffect_Trail_1, KSubEffectTrail1)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Trail_2, kernel_SubEffect_Trail_2, KSubEffectTrail2)

namespace {
// Describes a field view as an 8-bit, four-channel texture, filtered linearly and read as
// normalised floats; the CPU paths pass a null texture and read the view's memory directly.
STextureRef TrailTextureRef(const CTexture2D* texture, const SFieldView<std::uint8_t>& view) {
    return TextureRefOf(texture, view.base, view.pitchBytes, view.width, view.height,
                        gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                        gpu::TextureReadMode::kNormalizedFloat);
}
// An unbound texture with the same format, filter and read mode as TrailTextureRef, so the GPU
// fetches match the CPU ones.
CTexture2D TrailTexture() {
    return CTexture2D(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                      gpu::TextureReadMode::kNormalizedFloat);
}

// ---- CPU fast paths: the bytes of the generic row loops, with the work that cannot change them
// left out. Each is compiled for the baseline processor and for AVX2 and picked at run time.

#define VMFX_CPU_BODY inline __attribute__((always_inline))

// The first and last column of a source row whose sample ends the search; first > last: none.
struct SOpaqueSpan {
    int first;
    int last;
};

// The smallest alpha byte whose normalised value ends the search (s.w >= 0.5); the normalised
// value grows with the byte, so "byte >= this" is the same test.
int SearchEndingAlphaByte() {
    // Counts up to the first byte b with b / 255 >= 0.5; 127 / 255 is about 0.498 and 128 / 255
    // about 0.502, so the result is 128.
    int b = 0;
    while (b < 256 && !(static_cast<float>(b) / 255.f >= 0.5f))
        ++b;
    return b;
}

// Per column of the view: the scrolled cell coordinate and its noise cell index (they do not
// depend on the row).
struct STrailColumns {
    const int* cellX;
    const int* noiseX;
};

// Columns handled per batch; it sizes the stack arrays in Trail1RowsBody.
constexpr int kTrailChunk = 256;

// Trail_1 over rows y0 .. y1 - 1. The search runs with the samples outermost: sample i of every
// pixel of a row reads the same source row, so a source row with nothing opaque is skipped for
// the whole row, and within a row only the columns that can land on its opaque span are tried.
// The first sample that ends the search is the generic routine's, pixel by pixel.
VMFX_CPU_BODY void Trail1RowsBody(const SSubEffectTrail1Args& args, const SOpaqueSpan* spans,
                                  STrailColumns columns, int endByte, int y0, int y1) {
    // A private copy: the stores of the row cannot alias it, so it stays in registers.
    const SSubEffectTrail1Args a = args;
    const STrailParams& p = a.params;
    const STextureRef& t = a.texTrail_src;
    // colorY holding kTrailContentColor marks the mode that takes the colour from the content; in
    // that mode every pixel searches, particle or not.
    const bool contentColor = p.colorY == kTrailContentColor;
    const int n = a.searchSteps;
    // Column bounds from the span hold while the sums stay far below 2^23.
    const bool boundable = a.width <= (1 << 20);
    bool particle[kTrailChunk];
    int hitStep[kTrailChunk];
    int hitX[kTrailChunk];
    int hitY[kTrailChunk];
    int waiting[kTrailChunk]; // the columns still searching, in order
    int hits[kTrailChunk];    // the columns whose search ended, in order of ending
    for (int y = y0; y < y1; ++y) {
        const int cy = TrailCellY(y, p);
        const int ny = NoiseCellIndex(cy, p.particleSizeY);
        const float startY = static_cast<float>(y) + 0.5f;
        SYuva* out = RowOf(a.pDst, a.dst_stridePer4, y);
        for (int x0 = 0; x0 < a.width; x0 += kTrailChunk) {
            const int count = std::min(kTrailChunk, a.width - x0);
            for (int c = 0; c < count; ++c) {
                particle[c] = IsParticleCell(columns.noiseX[x0 + c], ny, p);
                hitStep[c] = -1;
            }
            // Branch-free compaction: every column is written at position left, but left only
            // advances for columns that will search, so waiting stays sorted by column.
            int left = 0;
            for (int c = 0; c < count; ++c) {
                waiting[left] = c;
                left += (particle[c] || contentColor) ? 1 : 0;
            }
            int hitCount = 0;
            // Samples are the outer loop; the batch stops early once every waiting column has
            // ended its search.
            for (int i = 0; i < n && left > 0; ++i) {
                // Every column of the row shares this source row for sample i, because the start y
                // and the step do not depend on the column.
                const int py = SaturatingTrunc(startY + a.searchStepY * static_cast<float>(i));
                if (py < 0 || py >= a.height)
                    continue;
                // Spans come from OpaqueSpansBody, run for all rows before this routine; an empty
                // span (first > last) means no column can end its search on this row.
                const SOpaqueSpan span = spans[py];
                if (span.first > span.last)
                    continue;
                const float offset = a.searchStepX * static_cast<float>(i);
                int kBegin = 0;
                int kEnd = left;
                if (boundable && std::fabs(offset) <= 1048576.f) {
                    // px = trunc(x + 0.5 + offset) lies in the span only for these columns.
                    const int lo = span.first - static_cast<int>(offset) - x0 - 3;
                    const int hi = span.last - static_cast<int>(offset) - x0 + 3;
                    kBegin =
                        static_cast<int>(std::lower_bound(waiting, waiting + left, lo) - waiting);
                    kEnd =
                        static_cast<int>(std::upper_bound(waiting, waiting + left, hi) - waiting);
                }
                const std::uint8_t* row = t.base + static_cast<long long>(t.pitchBytes) * py;
                const int hitsBefore = hitCount;
                for (int k = kBegin; k < kEnd; ++k) {
                    const int c = waiting[k];
                    const float startX = static_cast<float>(x0 + c) + 0.5f;
                    const int px = SaturatingTrunc(startX + offset);
                    // The fourth byte is alpha; a sample ends the search only inside the view and
                    // with alpha at least endByte.
                    if (px < 0 || px >= a.width || row[4LL * px + 3] < endByte)
                        continue;
                    hitStep[c] = i;
                    hitX[c] = px;
                    hitY[c] = py;
                    hits[hitCount++] = c;
                }
                // Only when something ended is waiting compacted; entries before kBegin were not
                // tried and stay as they are.
                if (hitCount != hitsBefore) {
                    // Drop the columns that ended, keeping the order.
                    int kept = kBegin;
                    for (int k = kBegin; k < left; ++k) {
                        waiting[kept] = waiting[k];
                        kept += hitStep[waiting[k]] < 0 ? 1 : 0;
                    }
                    left = kept;
                }
            }
            // Builds the output for column c. A found sample reads the point texel at the hit;
            // otherwise the colour stays transparent black and the step passed is 10000.
            const auto particlePixel = [&](int c) {
                const bool found = hitStep[c] >= 0;
                VFloat4 colour = {16.f / 255.f, 128.f / 255.f, 128.f / 255.f, 0.f};
                if (found)
                    colour = CpuYuvaPoint::Read4(t, static_cast<float>(hitX[c]) + 0.5f,
                                                 static_cast<float>(hitY[c]) + 0.5f);
                return KSubEffectTrail1::Particle(p, columns.cellX[x0 + c], cy, particle[c], found,
                                                  found ? hitStep[c] : 10000, colour);
            };
            // Content-colour mode writes every column, including those without a particle or a
            // hit.
            if (contentColor) {
                for (int c = 0; c < count; ++c)
                    out[x0 + c] = particlePixel(c);
                continue;
            }
            // Without the content's colour a pixel whose search found nothing (or that has no
            // particle, so never searched) is the transparent pixel.
            for (int c = 0; c < count; ++c)
                out[x0 + c] = TransparentYuva();
            // Only columns whose search ended are overwritten; all others keep the transparent
            // pixel written just above.
            for (int h = 0; h < hitCount; ++h)
                out[x0 + hits[h]] = particlePixel(hits[h]);
        }
    }
}

// Both wrappers inline the same body, one compiled for the baseline processor and one for AVX2.
void Trail1RowsBaseline(const SSubEffectTrail1Args& a, const SOpaqueSpan* spans,
                        STrailColumns columns, int endByte, int y0, int y1) {
    Trail1RowsBody(a, spans, columns, endByte, y0, y1);
}
__attribute__((target("avx2"))) void Trail1RowsAvx2(const SSubEffectTrail1Args& a,
                                                    const SOpaqueSpan* spans, STrailColumns columns,
                                                    int endByte, int y0, int y1) {
    Trail1RowsBody(a, spans, columns, endByte, y0, y1);
}

// For each source row, records the first and last column whose alpha byte reaches endByte, or {1,
// 0} when none does.
VMFX_CPU_BODY void OpaqueSpansBody(const STextureRef& t, int endByte, SOpaqueSpan* spans, int y0,
                                   int y1) {
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = t.base + static_cast<long long>(t.pitchBytes) * y;
        int first = 0;
        while (first < t.width && row[4LL * first + 3] < endByte)
            ++first;
        // The backward scan stops at first, so a row with a single opaque column gives first ==
        // last.
        int last = t.width - 1;
        while (last > first && row[4LL * last + 3] < endByte)
            --last;
        spans[y] = first < t.width ? SOpaqueSpan{first, last} : SOpaqueSpan{1, 0};
    }
}

// An empty view writes nothing.
void RunTrail1Cpu(const SSubEffectTrail1Args& a) {
    if (a.width <= 0 || a.height <= 0)
        return;
    // Computed once per process; the value depends only on float arithmetic.
    static const int endByte = SearchEndingAlphaByte();
    SOpaqueSpan* spans = CpuScratch<SOpaqueSpan, 0>(static_cast<std::size_t>(a.height));
    int* cellX = CpuScratch<int, 1>(static_cast<std::size_t>(a.width));
    int* noiseX = CpuScratch<int, 2>(static_cast<std::size_t>(a.width));
    // Cell and noise indices depend only on the column, so they are computed once here instead of
    // per row.
    for (int x = 0; x < a.width; ++x) {
        cellX[x] = TrailCellX(x, a.params);
        noiseX[x] = NoiseCellIndex(cellX[x], a.params.particleSizeX);
    }
    const STrailColumns columns{cellX, noiseX};
    const bool avx2 = CpuRowsUseAvx2();
    // The spans pass must finish before the search pass, because a row's search reads the spans of
    // other rows; parallel_for returns only after all its ranges are done.
    tbb::parallel_for(tbb::blocked_range<int>(0, a.height, 16),
                      [&](const tbb::blocked_range<int>& rows) {
                          OpaqueSpansBody(a.texTrail_src, endByte, spans, rows.begin(), rows.end());
                      });
    tbb::parallel_for(
        tbb::blocked_range<int>(0, a.height, 4), [&](const tbb::blocked_range<int>& rows) {
            // A private copy: the stores cannot alias it.
            const SSubEffectTrail1Args local = a;
            if (avx2)
                Trail1RowsAvx2(local, spans, columns, endByte, rows.begin(), rows.end());
            else
                Trail1RowsBaseline(local, spans, columns, endByte, rows.begin(), rows.end());
        });
}

// The alpha of CpuYuvaLinear::Read4 alone: the same steps on the fourth byte.
VMFX_CPU_BODY float WorkAlpha(const STextureRef& t, float u, float v) {
    // Clamps the texel-space position to the edge texels and blends the four neighbours' alpha
    // bytes bilinearly. Example: u = 1.75 gives fx = 1.25, so columns 1 and 2 are weighted 0.75
    // and 0.25.
    float fx = u - 0.5f;
    float fy = v - 0.5f;
    fx = fx > 0.f ? (fx < float(t.width - 1) ? fx : float(t.width - 1)) : 0.f;
    fy = fy > 0.f ? (fy < float(t.height - 1) ? fy : float(t.height - 1)) : 0.f;
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const int ix1 = ix + 1 < t.width ? ix + 1 : t.width - 1;
    const int iy1 = iy + 1 < t.height ? iy + 1 : t.height - 1;
    const float tx = fx - float(ix);
    const float ty = fy - float(iy);
    const float p00 = cpu_yuva::TexelAt(t, ix, iy)[3];
    const float p10 = cpu_yuva::TexelAt(t, ix1, iy)[3];
    const float p01 = cpu_yuva::TexelAt(t, ix, iy1)[3];
    const float p11 = cpu_yuva::TexelAt(t, ix1, iy1)[3];
    const float top = p00 * (1.f - tx) + p10 * tx;
    const float bottom = p01 * (1.f - tx) + p11 * tx;
    return (top * (1.f - ty) + bottom * ty) / 255.f;
}

// Trail_2 over rows y0 .. y1 - 1 in chunks of columns: where the work alpha is 0 on every texel
// the chunk's pixels can weigh (NoParticleAround of each of them), the chunk is the source as it
// is; the other chunks run the generic routine.
constexpr int kTrail2Chunk = 64;

// Copies the whole chunk of the source unchanged wherever the work alpha is zero on every texel
// its pixels can weigh. Other pixels go through the same checks and Over calls as the generic
// Trail_2 routine.
VMFX_CPU_BODY void Trail2RowsBody(const SSubEffectTrail2Args& args, int y0, int y1) {
    // A private copy: the stores of the row cannot alias it, so it stays in registers.
    const SSubEffectTrail2Args a = args;
    const STextureRef& w = a.texTrail_work;
    const STextureRef& s = a.texTrail_src;
    const bool fixedColour = a.params.colorY != kTrailContentColor;
    const auto clampIndex = [](long long v, int size) {
        return v < 0 ? 0 : (v >= size ? size - 1 : static_cast<int>(v));
    };
    for (int y = y0; y < y1; ++y) {
        // The work image is read shifted by the drift offsets from TrailDriftOffsets.
        const float py = static_cast<float>(y) + a.offsetY_readWork;
        // The work rows a pixel can weigh are wy .. wy + 2, clamped to the view height; the work
        // image has the destination's size.
        const int wy = FloorToInt(py - 0.5f);
        const std::uint8_t* workRows[3];
        for (int j = 0; j < 3; ++j)
            workRows[j] = w.base + static_cast<long long>(w.pitchBytes) *
                                       clampIndex(static_cast<long long>(wy) + j, a.height);
        const std::uint8_t* srcRow = s.base + static_cast<long long>(s.pitchBytes) * y;
        SYuva* out = RowOf(a.pDst, a.dst_stridePer4, y);
        for (int x0 = 0; x0 < a.width; x0 += kTrail2Chunk) {
            const int x1 = std::min(a.width, x0 + kTrail2Chunk);
            // The work columns the chunk can touch run from floor(x0 + offset - 0.5) to floor(x1 -
            // 1 + offset - 0.5) + 2, clamped to the width.
            const int first =
                clampIndex(FloorToInt(static_cast<float>(x0) + a.offsetX_readWork - 0.5f), a.width);
            const int last =
                clampIndex(static_cast<long long>(
                               FloorToInt(static_cast<float>(x1 - 1) + a.offsetX_readWork - 0.5f)) +
                               2,
                           a.width);
            // ORs every alpha byte of the three rows over that column range, so a single nonzero
            // alpha sends the chunk to the per-pixel path.
            unsigned any = 0;
            for (int j = 0; j < 3; ++j)
                for (int x = first; x <= last; ++x)
                    any |= workRows[j][4LL * x + 3];
            if (any == 0) {
                // Source bytes and SYuva are both four bytes per pixel, so the chunk is copied
                // byte for byte.
                std::memcpy(out + x0, srcRow + 4LL * x0, 4 * static_cast<std::size_t>(x1 - x0));
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* q = srcRow + 4LL * x;
                const float px = static_cast<float>(x) + a.offsetX_readWork;
                const int ipx = SaturatingTrunc(px);
                const int ipy = SaturatingTrunc(py);
                // The view test uses the truncated work position; outside the view the source
                // pixel is passed through.
                const bool inView = ipx >= 0 && ipy >= 0 && ipx < a.width && ipy < a.height;
                // An opaque source pixel hides the trail exactly (nothing of it is left behind).
                if (q[3] == 255 || !inView || KSubEffectTrail2::NoParticleAround(a, px, py)) {
                    out[x] = SYuva{q[0], q[1], q[2], q[3]};
                    continue;
                }
                // Re-reads the source pixel through the linear CPU texture at its own texel
                // centre, giving normalised components for Over.
                const VFloat4 source = CpuYuvaLinear::Read4(s, static_cast<float>(x) + 0.5f,
                                                            static_cast<float>(y) + 0.5f);
                if (fixedColour) {
                    // Only the particle alpha is read.
                    const float alpha =
                        (WorkAlpha(w, px, py + 0.5f) + WorkAlpha(w, px + 1.f, py + 0.5f) +
                         WorkAlpha(w, px + 0.5f, py) + WorkAlpha(w, px + 0.5f, py + 1.f)) *
                        0.25f;
                    // With a fixed colour only the alpha of four half-texel samples around (px,
                    // py) is averaged, and the colour channels are passed as zero.
                    out[x] =
                        KSubEffectTrail2::Over(a.params, source, VFloat4{0.f, 0.f, 0.f, alpha});
                } else {
                    // Content colour: WorkAround supplies the full sampled work colour.
                    out[x] = KSubEffectTrail2::Over(
                        a.params, source, KSubEffectTrail2::WorkAround<CpuYuvaLinear>(a, px, py));
                }
            }
        }
    }
}

void Trail2RowsBaseline(const SSubEffectTrail2Args& a, int y0, int y1) {
    Trail2RowsBody(a, y0, y1);
}
__attribute__((target("avx2"))) void Trail2RowsAvx2(const SSubEffectTrail2Args& a, int y0, int y1) {
    Trail2RowsBody(a, y0, y1);
}

// Only the per-row pass exists here; Trail_2 needs no precomputed table.
void RunTrail2Cpu(const SSubEffectTrail2Args& a) {
    if (a.width <= 0 || a.height <= 0)
        return;
    const bool avx2 = CpuRowsUseAvx2();
    tbb::parallel_for(tbb::blocked_range<int>(0, a.height, 4),
                      [&](const tbb::blocked_range<int>& rows) {
                          const SSubEffectTrail2Args local = a;
                          if (avx2)
                              Trail2RowsAvx2(local, rows.begin(), rows.end());
                          else
                              Trail2RowsBaseline(local, rows.begin(), rows.end());
                      });
}
} // namespace

// Integer colour conversion with rounding offsets; black (0, 0, 0) gives 4080 / 255 = 16 for y and
// 32640 / 255 = 128 for both chroma values. Each result is masked to its low byte.
void TrailColorOf(int r, int g, int b, int* y, int* cb, int* cr) {
    // 64-bit intermediates: package values outside 0..255 must not overflow.
    const long long R = r, G = g, B = b;
    *y = static_cast<int>(((47 * R + 157 * G + 16 * B + 4080) / 255) & 0xff);
    *cb = static_cast<int>(((112 * B - 86 * G - 26 * R + 32640) / 255) & 0xff);
    *cr = static_cast<int>(((112 * R - 102 * G - 10 * B + 32640) / 255) & 0xff);
}

// Keeps the fractional part of the noise position at x = 0 and y = 0, then moves it two cells
// against the trail's direction. Example: ex = 3.25 with lengthX > 0 gives 0.25 - 2 = -1.75.
void TrailDriftOffsets(const STrailParams& params, float* offsetX, float* offsetY) {
    const float ex = CalcX_forNoise(0.f, params);
    float x = ex - std::floor(ex);
    if (params.lengthX > 0.f)
        x -= 2.f;
    else if (params.lengthX < 0.f)
        x += 2.f;
    const float ey = CalcY_forNoise(0.f, params);
    float y = ey - std::floor(ey);
    if (params.lengthY > 0.f)
        y -= 2.f;
    else if (params.lengthY < 0.f)
        y += 2.f;
    *offsetX = x;
    *offsetY = y;
}

// Trail_1 writes the work image from the source; Trail_2 then reads work and source and writes the
// destination. The order is required because Trail_2 consumes Trail_1's result.
bool SubEffect_Trail_RenderByCUDA(std::uint8_t* dst, int dstStride, std::uint8_t* work,
                                  int workStride, const std::uint8_t* src, int srcStride, int width,
                                  int height, int fieldMode, gpu::StreamHandle stream,
                                  const STrailParams& params, bool cpu) {
    // Each image is viewed as the field picked by fieldMode; the passes take their width and
    // height from the destination view.
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto w = FieldViewOf(work, workStride, width, height, fieldMode);
    const auto s = FieldViewOf(const_cast<std::uint8_t*>(src), srcStride, width, height, fieldMode);

    // Trail_1's destination is the work image, not dst.
    SSubEffectTrail1Args one;
    one.pDst = reinterpret_cast<SYuva*>(w.base);
    one.dst_stridePer4 = w.pitchBytes / 4;
    one.width = d.width;
    one.height = d.height;
    one.params = params;
    TrailSearchOf(params, &one);

    SSubEffectTrail2Args two;
    two.pDst = reinterpret_cast<SYuva*>(d.base);
    two.dst_stridePer4 = d.pitchBytes / 4;
    two.width = d.width;
    two.height = d.height;
    two.params = params;
    // Trail_2 reads the work image displaced by these offsets.
    TrailDriftOffsets(params, &two.offsetX_readWork, &two.offsetY_readWork);

    if (cpu) {
        one.texTrail_src = TrailTextureRef(nullptr, s);
        two.texTrail_work = TrailTextureRef(nullptr, w);
        two.texTrail_src = TrailTextureRef(nullptr, s);
        // The fast paths and the generic loops below are both run synchronously before returning.
        if (CpuFastPathsEnabled()) {
            RunTrail1Cpu(one);
            RunTrail2Cpu(two);
            return true;
        }
        // Trail_1 fetches at texel centres only, where the linear fetch is the texel itself.
        RunCpuRowsWith<KSubEffectTrail1, CpuYuvaPoint>(one);
        RunCpuRowsWith<KSubEffectTrail2, CpuYuvaLinear>(two);
        return true;
    }

    // One source texture serves both passes, so it stays bound until Trail_2 has been launched.
    CTexture2D texTrail_src = TrailTexture();
    if (!texTrail_src.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite("Bind @Trail NG", "E", __LINE__);
        return false;
    }
    one.texTrail_src = TrailTextureRef(&texTrail_src, s);
    // Both launches go on the same stream, so Trail_2 runs after Trail_1 has filled the work
    // image.
    LaunchShared<KSubEffectTrail1>(kKernel_SubEffect_Trail_1, one, stream);

    CTexture2D texTrail_work = TrailTexture();
    if (!texTrail_work.Bind(w.base, w.width, w.height, w.pitchBytes)) {
        LogWrite("BindWork@Trail NG", "E", __LINE__);
        return false;
    }
    two.texTrail_work = TrailTextureRef(&texTrail_work, w);
    two.texTrail_src = TrailTextureRef(&texTrail_src, s);
    LaunchShared<KSubEffectTrail2>(kKernel_SubEffect_Trail_2, two, stream);
    // The work texture is unbound first, then the source texture; the first failing unbind returns
    // false.
    if (!texTrail_work.Unbind()) {
        LogWrite("UnbindWork@Trail NG", "E", __LINE__);
        return false;
    }
    if (!texTrail_src.Unbind()) {
        LogWrite("Unbind @Trail NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CSubEffect_Trail::Cast(const CEffect* effect) {
    const auto* trail = dynamic_cast<const CEffectTrail*>(effect);
    // Fails if effect is null, is not a CEffectTrail, or cannot be cloned into effect_.
    if (!trail || !trail->CloneEffect(&effect_)) {
        LogWrite("Cast @Trail NG", "E", __LINE__);
        return false;
    }
    return true;
}

STrailParams CSubEffect_Trail::ParamsFor(const FrameParam& fp) {
    STrailParams p;
    // Thirtieths of a second; the field second in time lies half a frame later.
    const double frameTime =
        fp.interlaced ? FieldTime(fp.frame, fp.fieldMode, fp.videoType) : fp.frame;
    // frameTime is divided by fps / 30. Example: frame 60 at 60 fps gives time 30.
    p.time = static_cast<float>(frameTime) / (static_cast<float>(fp.fps) * (1.f / 30.f));
    // The second field of an interlaced frame is one row lower, and interlaced rows are two
    // picture rows apart.
    p.rowOffset = (fp.interlaced && fp.fieldMode == kFieldModeSecond) ? 1.f : 0.f;
    p.rowScale = fp.interlaced ? 2.f : 1.f;
    const int r = effect_.r.ValueAtField(fp);
    const int g = effect_.g.ValueAtField(fp);
    const int b = effect_.b.ValueAtField(fp);
    TrailColorOf(r, g, b, &p.colorY, &p.colorU, &p.colorV);
    // specifyRgb of 0 replaces the converted colour with the content-colour marker; colorU and
    // colorV keep the converted values.
    if (effect_.specifyRgb.ValueAtField(fp) == 0)
        p.colorY = kTrailContentColor;
    // Percent to a byte with rounding, then clamped to 0 .. 255; 100 gives trunc(255.5) = 255.
    const int opacity = SaturatingTrunc(effect_.opacity.ValueAtField(fp) * 255.f * 0.01f + 0.5f);
    p.opacity = opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
    const float aspect = AspectRatioOf(fp);
    // The horizontal length and particle size are divided by the aspect ratio, so vertical values
    // are used as they stand.
    p.lengthX = static_cast<float>(ByDivisor(effect_.lengthX.ValueAtField(fp), fp)) / aspect;
    p.lengthY = static_cast<float>(ByDivisor(effect_.lengthY.ValueAtField(fp), fp));
    p.speed = static_cast<float>(ByDivisor(effect_.speed.ValueAtField(fp), fp));
    p.density = effect_.density.ValueAtField(fp);
    p.particleSizeX = static_cast<float>(ByDivisor(effect_.sizeX.ValueAtField(fp), fp)) / aspect;
    p.particleSizeY = static_cast<float>(ByDivisor(effect_.sizeY.ValueAtField(fp), fp));
    return p;
}

bool CSubEffect_Trail::RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                                      CRenderResources*, const FrameParam& fp, bool cpu) {
    // A stream is fetched only for the GPU path; the CPU path runs with a null stream.
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Trail:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const STrailParams p = ParamsFor(fp);
    // Needs the first work image; a missing one is treated like a render failure, and the
    // dimensions and all parameters are logged.
    if (!work || !work[0] ||
        !SubEffect_Trail_RenderByCUDA(dst->data, dst->pitch, work[0]->data, work[0]->pitch,
                                      src->data, src->pitch, dst->width, dst->height, fp.fieldMode,
                                      stream, p, cpu)) {
        LogWrite3(dst->width, dst->height, fp.fieldMode, "RByCuda @Trail:ROneFrm NG", "E",
                  __LINE__);
        // Float parameters are logged truncated to integers.
        LogWrite5(SaturatingTrunc(p.time), SaturatingTrunc(p.rowOffset),
                  SaturatingTrunc(p.rowScale), p.colorY, p.colorU, "params1", "E", __LINE__);
        LogWrite5(p.colorV, p.opacity, SaturatingTrunc(p.lengthX), SaturatingTrunc(p.lengthY),
                  SaturatingTrunc(p.speed), "params2", "E", __LINE__);
        LogWrite3(SaturatingTrunc(p.density), SaturatingTrunc(p.particleSizeX),
                  SaturatingTrunc(p.particleSizeY), "params3", "E", __LINE__);
        return false;
    }
    return true;
}
