#include "effect/mask/SubEffect_Mask.h"

#include "effect/common/CpuFastPaths.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/LineKernelRunners.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <type_traits>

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

// ---- CPU fast paths: the bytes of the generic routines, sooner. Each row loop is compiled for
// the baseline processor and for AVX2 and picked at run time.
#define VMFX_CPU_BODY inline __attribute__((always_inline))

// Normalised alpha of every byte, b / 255 as the point fetch computes it.
struct SUnitTable {
    float value[256];
    SUnitTable() {
        for (int b = 0; b < 256; ++b)
            value[b] = static_cast<float>(b) / 255.f;
    }
};
const float* UnitOfByte() {
    static const SUnitTable table;
    return table.value;
}

// Positions up to here convert to float exactly with room for the texel centre's + 0.5.
constexpr int kExactCoordinateLimit = 1 << 22;

// 1. The hard mask, row by row. With finite angle terms and a finite non-zero aspect, rx and ry
// are monotonic along a row (no NaN can arise), so each side test holds on a prefix or a suffix
// of the row and the rectangle covers one run of it: found by bisection with the routine's own
// tests, the row is then filled.
bool MaskRowsAreRuns(const SSubEffectMaskArgs& a) {
    return std::isfinite(a.cosAngle) && std::isfinite(a.sinAngle) &&
           std::isfinite(a.params.aspectRatio) && a.params.aspectRatio != 0.f;
}

VMFX_CPU_BODY void MaskRowsBody(const SSubEffectMaskArgs& args, int y0, int y1) {
    // A private copy: the stores of the row cannot alias it, so it stays in registers.
    const SSubEffectMaskArgs a = args;
    const int width = a.width;
    const SYuva insideValue{0, 0, 0, KSubEffectMask::AlphaOf(a, true)};
    const SYuva outsideValue{0, 0, 0, KSubEffectMask::AlphaOf(a, false)};
    for (int y = y0; y < y1; ++y) {
        int lo = 0;
        int hi = width; // the rectangle's run [lo, hi)
        for (int side = 0; side < 4 && lo < hi; ++side) {
            const auto within = [&](int x) {
                long long rx, ry;
                KSubEffectMask::Rotated(a, x, y, &rx, &ry);
                return KSubEffectMask::WithinSide(a, side, rx, ry);
            };
            const bool first = within(0);
            const bool last = within(width - 1);
            if (first && last)
                continue;
            if (!first && !last) {
                hi = lo;
                break;
            }
            // within(l) == first, within(r) == last; narrow to neighbours.
            int l = 0;
            int r = width - 1;
            while (r - l > 1) {
                const int m = l + (r - l) / 2;
                if (within(m) == first)
                    l = m;
                else
                    r = m;
            }
            if (first)
                hi = std::min(hi, r); // a prefix [0, r)
            else
                lo = std::max(lo, r); // a suffix [r, width)
        }
        SYuva* out = RowOf(a.pDst, a.dst_stridePer4, y);
        if (lo >= hi)
            lo = hi = 0;
        for (int x = 0; x < lo; ++x)
            out[x] = outsideValue;
        for (int x = lo; x < hi; ++x)
            out[x] = insideValue;
        for (int x = hi; x < width; ++x)
            out[x] = outsideValue;
    }
}

void MaskRowsBaseline(const SSubEffectMaskArgs& a, int y0, int y1) {
    MaskRowsBody(a, y0, y1);
}
__attribute__((target("avx2"))) void MaskRowsAvx2(const SSubEffectMaskArgs& a, int y0, int y1) {
    MaskRowsBody(a, y0, y1);
}

// 2. The column pass in strips of columns walked row by row, so that every read and write is
// contiguous. Each column takes exactly the steps of BoxAverageLine on the same samples.
constexpr int kColumnStrip = 256;

// kBinary: every sample is 0 or 255 (the hard mask), so each partial sum of BoxAverageLine is a
// whole count below 2^24, exact in float: the sums are kept as integer counts, which gives the
// same float at the store.
template <bool kBinary>
VMFX_CPU_BODY void MaskColumnStripsBody(const SSubEffectMaskBlurColumnArgs& args,
                                        const std::uint8_t* srcBase, int srcPitch, int strip0,
                                        int strip1) {
    // A private copy: the stores of the row cannot alias it, so it stays in registers.
    const SSubEffectMaskBlurColumnArgs a = args;
    const int width = a.width;
    const int n = a.height;
    int r = a.IsInterlaced ? a.radius / 2 : a.radius;
    if (r < 0)
        r = 0;
    const float inv = 1.f / (2.f * static_cast<float>(r) + 1.f);
    // Whole pixels as 32-bit words (alpha in the top byte on this little-endian layout), so
    // that the loops run as vectors.
    static_assert(std::endian::native == std::endian::little, "alpha is the top byte of a word");
    using Sum = typename std::conditional<kBinary, int, float>::type;
    const auto sample = [](const std::uint8_t* row, int c) {
        std::uint32_t word;
        std::memcpy(&word, row + 4LL * c, 4);
        if constexpr (kBinary)
            return static_cast<int>(word >> 31);
        else
            return static_cast<float>(static_cast<int>(word >> 24)) / 255.f;
    };
    Sum sum[kColumnStrip];
    for (int strip = strip0; strip < strip1; ++strip) {
        const int x0 = strip * kColumnStrip;
        const int count = std::min(kColumnStrip, width - x0);
        const auto wordRow = [&](int row) {
            return srcBase + static_cast<long long>(srcPitch) * row + 4LL * x0;
        };
        const auto store = [&](int row) {
            auto* out = reinterpret_cast<std::uint8_t*>(RowOf(a.pDst, a.dst_stridePer4, row) + x0);
            for (int c = 0; c < count; ++c) {
                const std::uint32_t word = static_cast<std::uint32_t>(ByteOfUnit(
                                               ClampFloat_0to1(static_cast<float>(sum[c]) * inv)))
                                           << 24;
                std::memcpy(out + 4LL * c, &word, 4);
            }
        };
        for (int c = 0; c < count; ++c)
            sum[c] = 0;
        if (r < n) {
            for (int k = -r; k <= r; ++k) {
                const std::uint8_t* in = wordRow(ClampLineIndex(k, n));
                for (int c = 0; c < count; ++c)
                    sum[c] += sample(in, c);
            }
        } else {
            const std::uint8_t* in = wordRow(0);
            for (int c = 0; c < count; ++c)
                sum[c] = static_cast<Sum>(static_cast<long long>(r) + 1) * sample(in, c);
            for (int k = 1; k < n; ++k) {
                in = wordRow(k);
                for (int c = 0; c < count; ++c)
                    sum[c] += sample(in, c);
            }
            in = wordRow(n - 1);
            for (int c = 0; c < count; ++c)
                sum[c] += static_cast<Sum>(static_cast<long long>(r) - n + 1) * sample(in, c);
        }
        store(0);
        for (int i = 1; i < n; ++i) {
            const std::uint8_t* ahead = wordRow(ClampLineIndex(static_cast<long long>(i) + r, n));
            const std::uint8_t* behind =
                wordRow(ClampLineIndex(static_cast<long long>(i) - 1 - r, n));
            for (int c = 0; c < count; ++c)
                sum[c] = sum[c] + sample(ahead, c) - sample(behind, c);
            store(i);
        }
    }
}

template <bool kBinary>
void MaskColumnStripsBaseline(const SSubEffectMaskBlurColumnArgs& a, const std::uint8_t* srcBase,
                              int srcPitch, int strip0, int strip1) {
    MaskColumnStripsBody<kBinary>(a, srcBase, srcPitch, strip0, strip1);
}
template <bool kBinary>
__attribute__((target("avx2"))) void MaskColumnStripsAvx2(const SSubEffectMaskBlurColumnArgs& a,
                                                          const std::uint8_t* srcBase, int srcPitch,
                                                          int strip0, int strip1) {
    MaskColumnStripsBody<kBinary>(a, srcBase, srcPitch, strip0, strip1);
}

// 3. The row pass, several rows side by side: each row keeps its own running sum, exactly the
// steps of BoxAverageLine, while the rows' chains overlap in the processor.
constexpr int kRowGroup = 8;

VMFX_CPU_BODY void MaskRowPassBody(const SSubEffectMaskBlurRowArgs& args, int row0, int row1) {
    // A private copy: the stores of the row cannot alias it, so it stays in registers.
    const SSubEffectMaskBlurRowArgs a = args;
    const int n = a.width;
    int r = SaturatingTrunc(static_cast<float>(a.radius) / a.AspectRatio);
    if (r < 0)
        r = 0;
    const float inv = 1.f / (2.f * static_cast<float>(r) + 1.f);
    const float* unit = UnitOfByte();
    const STextureRef& t = a.texMask_work2;
    for (int g = row0; g < row1; g += kRowGroup) {
        const std::uint8_t* in[kRowGroup];
        SYuva* out[kRowGroup];
        for (int k = 0; k < kRowGroup; ++k) {
            // A short last group repeats its last row (same values written twice).
            const int row = std::min(g + k, row1 - 1);
            in[k] = t.base + static_cast<long long>(t.pitchBytes) * row + 3;
            out[k] = RowOf(a.pDst, a.dst_stridePer4, row);
        }
        float sum[kRowGroup];
        const auto store = [&](int i) {
            for (int k = 0; k < kRowGroup; ++k)
                out[k][i] = SYuva{0, 0, 0, ByteOfUnit(ClampFloat_0to1(sum[k] * inv))};
        };
        for (int k = 0; k < kRowGroup; ++k)
            sum[k] = 0.f;
        if (r < n) {
            for (int j = -r; j <= r; ++j) {
                const long long at = 4LL * ClampLineIndex(j, n);
                for (int k = 0; k < kRowGroup; ++k)
                    sum[k] += unit[in[k][at]];
            }
        } else {
            for (int k = 0; k < kRowGroup; ++k)
                sum[k] = static_cast<float>(static_cast<long long>(r) + 1) * unit[in[k][0]];
            for (int j = 1; j < n; ++j)
                for (int k = 0; k < kRowGroup; ++k)
                    sum[k] += unit[in[k][4LL * j]];
            for (int k = 0; k < kRowGroup; ++k)
                sum[k] += static_cast<float>(static_cast<long long>(r) - n + 1) *
                          unit[in[k][4LL * (n - 1)]];
        }
        store(0);
        for (int i = 1; i < n; ++i) {
            const long long ahead = 4LL * ClampLineIndex(static_cast<long long>(i) + r, n);
            const long long behind = 4LL * ClampLineIndex(static_cast<long long>(i) - 1 - r, n);
            for (int k = 0; k < kRowGroup; ++k)
                sum[k] = sum[k] + unit[in[k][ahead]] - unit[in[k][behind]];
            store(i);
        }
    }
}

// 4. The fade: a mask of 0 gives the transparent pixel (as the routine itself), a mask of 255
// the source pixel (the fade by exactly 1 rounds back to it); the rest runs the routine.
VMFX_CPU_BODY void ApplyMaskRowsBody(const SSubEffectApplyMaskArgs& args, int y0, int y1) {
    // A private copy: the stores of the row cannot alias it, so it stays in registers.
    const SSubEffectApplyMaskArgs a = args;
    const STextureRef& m = a.texMask_work3;
    const STextureRef& s = a.texMask_src;
    const SYuva transparent = TransparentYuva();
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* maskRow = m.base + static_cast<long long>(m.pitchBytes) * y;
        const std::uint8_t* srcRow = s.base + static_cast<long long>(s.pitchBytes) * y;
        SYuva* out = RowOf(a.pDstYUVA, a.dst_stridePer4, y);
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t alpha = maskRow[4LL * x + 3];
            if (alpha == 0) {
                out[x] = transparent;
            } else if (alpha == 255) {
                const std::uint8_t* p = srcRow + 4LL * x;
                out[x] = SYuva{p[0], p[1], p[2], p[3]};
            } else {
                KSubEffectApplyMask::Pixel<CpuYuvaPoint, ExactMath>(a, x, y);
            }
        }
    }
}

// The row pass of one group of eight rows with AVX2, one row per lane: each lane takes exactly the
// float steps of MaskRowPassBody (and so of BoxAverageLine) on its row; only the gathers and
// scatters differ. Rows beyond row1 repeat the last row, as in MaskRowPassBody.
// Lane k: the alpha of pixel `column` of the row at byte offset rows[k], normalised as the point
// fetch does (byte / 255).
__attribute__((target("avx2"))) inline __m256 MaskAlphaSamplesAvx2(const std::uint8_t* base,
                                                                   __m256i rows, int column) {
    const __m256i at = _mm256_add_epi32(rows, _mm256_set1_epi32(4 * column));
    const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), at, 1);
    return _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(words, 24)), _mm256_set1_ps(255.f));
}

// Lane k: ByteOfUnit(ClampFloat_0to1(sum * inv)) into the alpha of pixel i of row out[k].
__attribute__((target("avx2"))) inline void MaskStoreAvx2(SYuva* const* out, int i, __m256 sum,
                                                          __m256 inv) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 v = _mm256_mul_ps(sum, inv);
    const __m256 below1 = _mm256_blendv_ps(one, v, _mm256_cmp_ps(v, one, _CMP_LT_OQ));
    const __m256 clamped = _mm256_blendv_ps(zero, below1, _mm256_cmp_ps(v, zero, _CMP_GT_OQ));
    const __m256i bytes = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(clamped, _mm256_set1_ps(255.f)), _mm256_set1_ps(0.5f)));
    alignas(32) std::uint32_t words[kRowGroup];
    _mm256_store_si256(reinterpret_cast<__m256i*>(words),
                       _mm256_slli_epi32(_mm256_and_si256(bytes, _mm256_set1_epi32(0xff)), 24));
    for (int k = 0; k < kRowGroup; ++k)
        std::memcpy(out[k] + i, &words[k], 4);
}

// The row pass of one group of eight rows with AVX2, one row per lane: each lane takes exactly the
// float steps of MaskRowPassBody (and so of BoxAverageLine) on its row; only the gathers and
// scatters differ. Rows beyond row1 repeat the last row, as in MaskRowPassBody.
__attribute__((target("avx2"))) void MaskRowPassGroupAvx2(const SSubEffectMaskBlurRowArgs& a, int g,
                                                          int row1) {
    static_assert(kRowGroup == 8, "one row per lane of an AVX2 register");
    const int n = a.width;
    int r = SaturatingTrunc(static_cast<float>(a.radius) / a.AspectRatio);
    if (r < 0)
        r = 0;
    const float inv = 1.f / (2.f * static_cast<float>(r) + 1.f);
    const STextureRef& t = a.texMask_work2;
    alignas(32) int rowOffset[kRowGroup];
    SYuva* out[kRowGroup];
    for (int k = 0; k < kRowGroup; ++k) {
        const int row = std::min(g + k, row1 - 1);
        rowOffset[k] = t.pitchBytes * row; // the caller keeps the plane below 2 GiB
        out[k] = RowOf(a.pDst, a.dst_stridePer4, row);
    }
    const __m256i rows = _mm256_load_si256(reinterpret_cast<const __m256i*>(rowOffset));
    const __m256 vInv = _mm256_set1_ps(inv);
    __m256 sum = _mm256_setzero_ps();
    if (r < n) {
        for (int j = -r; j <= r; ++j)
            sum = _mm256_add_ps(sum, MaskAlphaSamplesAvx2(t.base, rows, ClampLineIndex(j, n)));
    } else {
        sum = _mm256_mul_ps(_mm256_set1_ps(static_cast<float>(static_cast<long long>(r) + 1)),
                            MaskAlphaSamplesAvx2(t.base, rows, 0));
        for (int j = 1; j < n; ++j)
            sum = _mm256_add_ps(sum, MaskAlphaSamplesAvx2(t.base, rows, j));
        sum = _mm256_add_ps(
            sum,
            _mm256_mul_ps(_mm256_set1_ps(static_cast<float>(static_cast<long long>(r) - n + 1)),
                          MaskAlphaSamplesAvx2(t.base, rows, n - 1)));
    }
    MaskStoreAvx2(out, 0, sum, vInv);
    for (int i = 1; i < n; ++i) {
        const int ahead = ClampLineIndex(static_cast<long long>(i) + r, n);
        const int behind = ClampLineIndex(static_cast<long long>(i) - 1 - r, n);
        sum = _mm256_sub_ps(_mm256_add_ps(sum, MaskAlphaSamplesAvx2(t.base, rows, ahead)),
                            MaskAlphaSamplesAvx2(t.base, rows, behind));
        MaskStoreAvx2(out, i, sum, vInv);
    }
}

// 3 and 4 together: each group of rows is faded as soon as its row pass is done, while its
// mask rows are still in the cache. Both passes work row by row on the same row, so the order
// cannot change a byte.
struct SMaskRowsAndFade {
    SSubEffectMaskBlurRowArgs row;
    SSubEffectApplyMaskArgs fade;
};

template <bool kAvx2>
VMFX_CPU_BODY void MaskRowsAndFadeBody(const SMaskRowsAndFade& a, int row0, int row1) {
    // Gathers take 32-bit offsets.
    const STextureRef& t = a.row.texMask_work2;
    const bool gather =
        static_cast<long long>(t.pitchBytes) * t.height < (1LL << 31) && t.pitchBytes > 0;
    for (int g = row0; g < row1; g += kRowGroup) {
        const int end = std::min(row1, g + kRowGroup);
        if (kAvx2 && gather)
            MaskRowPassGroupAvx2(a.row, g, end);
        else
            MaskRowPassBody(a.row, g, end);
        ApplyMaskRowsBody(a.fade, g, end);
    }
}

void MaskRowsAndFadeBaseline(const SMaskRowsAndFade& a, int row0, int row1) {
    MaskRowsAndFadeBody<false>(a, row0, row1);
}
__attribute__((target("avx2"))) void MaskRowsAndFadeAvx2(const SMaskRowsAndFade& a, int row0,
                                                         int row1) {
    MaskRowsAndFadeBody<true>(a, row0, row1);
}

// Row loops over [0, count) in parallel on a private copy of the arguments (the byte stores
// cannot alias it), the AVX2 build where the processor has it.
template <class Args, class Baseline, class Avx2>
void RunFastRows(const Args& args, int count, int grain, Baseline baseline, Avx2 avx2Rows) {
    const bool avx2 = CpuRowsUseAvx2();
    tbb::parallel_for(tbb::blocked_range<int>(0, count, grain),
                      [&](const tbb::blocked_range<int>& rows) {
                          const Args local = args;
                          if (avx2)
                              avx2Rows(local, rows.begin(), rows.end());
                          else
                              baseline(local, rows.begin(), rows.end());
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
    mask.halfX = SaturatingTrunc(params.sizeX * static_cast<float>(d.width) / 200.f);
    mask.halfY = SaturatingTrunc(params.sizeY * static_cast<float>(d.height) / 200.f);
    const bool fast = cpu && CpuFastPathsEnabled() && d.width < kExactCoordinateLimit &&
                      d.height < kExactCoordinateLimit;
    if (fast && mask.width > 0 && mask.height > 0 && MaskRowsAreRuns(mask))
        RunFastRows(mask, mask.height, 8, MaskRowsBaseline, MaskRowsAvx2);
    else if (cpu)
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
    if (fast) {
        const int strips = (column.width + kColumnStrip - 1) / kColumnStrip;
        const std::uint8_t* base = w1.base;
        const int pitch = w1.pitchBytes;
        // Work 1 holds the hard mask (alpha 0 or 255 only): whole counts while the window
        // stays below 2^24 samples.
        const long long r = std::max(0, column.IsInterlaced ? column.radius / 2 : column.radius);
        const bool binary = 2 * r + 1 < (1LL << 24);
        if (column.height > 0 && binary)
            RunFastRows(
                column, strips, 1,
                [&](const SSubEffectMaskBlurColumnArgs& c, int s0, int s1) {
                    MaskColumnStripsBaseline<true>(c, base, pitch, s0, s1);
                },
                [&](const SSubEffectMaskBlurColumnArgs& c, int s0, int s1) {
                    MaskColumnStripsAvx2<true>(c, base, pitch, s0, s1);
                });
        else if (column.height > 0)
            RunFastRows(
                column, strips, 1,
                [&](const SSubEffectMaskBlurColumnArgs& c, int s0, int s1) {
                    MaskColumnStripsBaseline<false>(c, base, pitch, s0, s1);
                },
                [&](const SSubEffectMaskBlurColumnArgs& c, int s0, int s1) {
                    MaskColumnStripsAvx2<false>(c, base, pitch, s0, s1);
                });
    } else if (cpu) {
        column.texMask_work1 = MaskTextureRef(nullptr, w1);
        RunCpuLinesWith<KSubEffectMaskBlurColumn, CpuYuvaPoint>(column);
    } else {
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
        row.texMask_work2 = MaskTextureRef(nullptr, w2);
        // The fast path runs the row pass together with the fade (step 4).
        if (!fast)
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
    if (cpu) {
        apply.texMask_work3 = MaskTextureRef(nullptr, w3);
        apply.texMask_src = MaskTextureRef(nullptr, s);
        if (fast) {
            if (row.width > 0)
                RunFastRows(SMaskRowsAndFade{row, apply}, apply.height, kRowGroup,
                            MaskRowsAndFadeBaseline, MaskRowsAndFadeAvx2);
        } else
            RunCpuRowsWith<KSubEffectApplyMask, CpuYuvaPoint>(apply);
        return true;
    }
    CTexture2D texMask_work3 = MaskTexture();
    CTexture2D texMask_src = MaskTexture();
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
    const auto centred = [](double value, int half) {
        const long long sum = static_cast<long long>(SaturatingTruncD(value)) + half;
        return static_cast<int>(sum > 2147483647LL ? 2147483647LL
                                                   : (sum < -2147483648LL ? -2147483648LL : sum));
    };
    params.posX = centred(ByDivisor(effect_.positionX.ValueAtField(fp), fp), width / 2);
    params.posY = centred(ByDivisor(effect_.positionY.ValueAtField(fp), fp), height / 2);
    params.sizeX = effect_.sizeX.ValueAtField(fp);
    params.sizeY = effect_.sizeY.ValueAtField(fp);
    if (fp.interlaced)
        params.sizeY *= 2.f;
    // A half turn leaves a centred rectangle as it was; the remainder keeps the dividend's sign.
    params.angle = std::fmod(effect_.rotate.ValueAtField(fp) * kPi / 180.f, kPi);
    params.inverse = effect_.inverse.ValueAtField(fp);
    params.blurRadius = RoundHalfUp(ByDivisor(effect_.edgeBlur.ValueAtField(fp), fp));
    params.blurWeight = 1.f / (2.f * static_cast<float>(params.blurRadius) + 1.f);
    params.isInterlaced = fp.interlaced;
    params.aspectRatio = AspectRatioOf(fp);
    return params;
}

bool CSubEffect_Mask::RenderOneFrame(SImageBlock* dst, SImageBlock* const* work, SImageBlock* src,
                                     CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Mask:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const SMaskParams params = ParamsFor(fp, dst->width, dst->height);
    const bool haveWork = work && work[0] && work[1] && work[2];
    if (!haveWork || !SubEffect_Mask_RenderByCUDA(
                         dst->data, dst->pitch, work[0]->data, work[0]->pitch, work[1]->data,
                         work[1]->pitch, work[2]->data, work[2]->pitch, src->data, src->pitch,
                         dst->width, dst->height, fp.fieldMode, stream, params, cpu)) {
        LogWrite("RByCuda @Mask:ROneFrm NG", "E", __LINE__);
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
