/*
 * Averages images along one direction per pass, for YUVA byte images and for single-float planes.
 * RunBlurPassYuva and RunBlurPassFloat1 pick the path. On the CPU they try an AVX2 fast path when
 * BlurYuvaFastApplies or BlurFloatFastApplies holds, and otherwise fall back to generic line or
 * column-strip loops over the TBlur*Line adapters. On the GPU they bind a point-filtered texture
 * and launch one thread per line. Every path keeps a running sum of 2r+1 samples, starts it
 * sequentially up to kSequentialBlurRadius or through BlurFirstWindow, then adds the sample ahead,
 * subtracts the one behind and scales by BlurWeight(r).
 */
#include "effect/blur/BlurPasses.h"

#include "effect/blur/SubEffect_BlurAverage_Pixel.h"
#include "effect/common/CpuBlurTextures.h"
#include "effect/common/CpuFastPath.h"
#include "effect/common/CpuYuvaAvx2.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"
#include "gpu/Streams.h"
#include "log/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Four launch handles: vertical and horizontal passes for YUVA bytes, then the same two for float
// planes.
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_BlurAverage_y_radiusIndependent,
                        kernel_SubEffect_BlurAverage_y_radiusIndependent, KSubEffectBlurAverageY)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_BlurAverage_x_radiusIndependent,
                        kernel_SubEffect_BlurAverage_x_radiusIndependent, KSubEffectBlurAverageX)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_BlurAverage_y_float1,
                        kernel_SubEffect_BlurAverage_y_float1, KSubEffectBlurAverageYFloat1)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_BlurAverage_x_float1,
                        kernel_SubEffect_BlurAverage_x_float1, KSubEffectBlurAverageXFloat1)

namespace {
// Thread-local floats on a 32-byte boundary that grow to the largest request and stay.
float* CpuAlignedScratch(std::size_t count) {
    // Eight spare floats let the start be rounded up to 32 bytes, at most 28 bytes or seven
    // floats, while count floats still fit; a later, larger request on the same thread reallocates
    // and invalidates earlier pointers.
    thread_local std::vector<float> buffer;
    if (buffer.size() < count + 8)
        buffer.resize(count + 8);
    auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    // vector<float> data is float-aligned, so the byte offset divides evenly: an address at 20 mod
    // 32 moves 12 bytes, three floats.
    return buffer.data() + ((32 - address % 32) % 32) / sizeof(float);
}

// Lines of a pass on the CPU: each iteration runs whole lines.
template <class Line> void RunCpuLines(const typename Line::Args& args) {
    // Every line is independent, so tasks can split the line range anywhere.
    tbb::parallel_for(tbb::blocked_range<int>(0, Line::LineCount(args)),
                      [&](const tbb::blocked_range<int>& lines) {
                          const typename Line::Args local = args; // see RunCpuRowsWith
                          for (int line = lines.begin(); line != lines.end(); ++line)
                              BlurLine<Line>(local, line);
                      });
}

// The vertical pass on the CPU: strips of columns walked row by row, so that every read and
// write is contiguous. Each column's running sum takes exactly the steps of BlurLine.
template <class Line> void RunCpuColumnStrips(const typename Line::Args& args) {
    // The strip width bounds the sum array below: 64 running sums per task.
    constexpr int kStrip = 64;
    const int width = Line::LineCount(args);
    const int n = Line::LineLength(args);
    // An empty image writes nothing.
    if (n <= 0 || width <= 0)
        return;
    // A negative radius acts as 0, a one-sample window, so each output is the input times
    // BlurWeight(0).
    const int r = args.radius > 0 ? args.radius : 0;
    const float inv = BlurWeight(r);
    tbb::parallel_for(
        tbb::blocked_range<int>(0, (width + kStrip - 1) / kStrip), [&](const auto& strips) {
            const typename Line::Args local = args; // see RunCpuRowsWith
            typename Line::Value sum[kStrip];
            for (int strip = strips.begin(); strip != strips.end(); ++strip) {
                const int x0 = strip * kStrip;
                const int count = std::min(kStrip, width - x0);
                // Small radii add the 2r+1 window samples in order k = -r .. r, the same order as
                // BlurLine, so the sums match bit for bit.
                if (r <= kSequentialBlurRadius) {
                    const int first = BlurLineIndex(-r, n);
                    for (int c = 0; c < count; ++c)
                        sum[c] = Line::Read(local, x0 + c, first);
                    for (int k = -r + 1; k <= r; ++k) {
                        const int row = BlurLineIndex(k, n);
                        for (int c = 0; c < count; ++c)
                            sum[c] = sum[c] + Line::Read(local, x0 + c, row);
                    }
                } else {
                    for (int c = 0; c < count; ++c)
                        sum[c] = BlurFirstWindow<Line>(local, x0 + c, n, r);
                }
                // Row 0 takes the first window as it is; later rows slide it.
                for (int c = 0; c < count; ++c)
                    Line::Write(local, x0 + c, 0, sum[c] * inv);
                for (int i = 1; i < n; ++i) {
                    // The positions are widened so that i + r cannot overflow int for very large
                    // radii.
                    const int ahead = BlurLineIndex(static_cast<long long>(i) + r, n);
                    const int behind = BlurLineIndex(static_cast<long long>(i) - 1 - r, n);
                    for (int c = 0; c < count; ++c) {
                        sum[c] = sum[c] + Line::Read(local, x0 + c, ahead) -
                                 Line::Read(local, x0 + c, behind);
                        Line::Write(local, x0 + c, i, sum[c] * inv);
                    }
                }
            }
        });
}

// The YUVA passes' fast paths. The running sums take the steps of BlurLine in the same order,
// on the normalised samples (byte / 255) that the point fetch gives.
using YuvaRowLine = TBlurYuvaLine<CpuYuvaPoint, false>;
using YuvaColumnLine = TBlurYuvaLine<CpuYuvaPoint, true>;

// Bytes / 255 into floats, the normalised read of each component.
VMFX_AVX2 void UnitBytes(float* out, const std::uint8_t* in, int count) {
    // Whole groups of eight bytes are converted by vector, the rest one by one: count 20 gives 16
    // plus 4.
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, avx2::UnitOfBytes8(in + i));
    for (; i < count; ++i)
        out[i] = static_cast<float>(in[i]) / 255.f;
}

// YuvaOfUnitClamped of one pixel held as four floats.
VMFX_AVX2 inline void StoreUnitPixel(SYuva* p, __m128 value) {
    // Clamping to 0..1, scaling by 255, adding 0.5 and truncating rounds to nearest: 0.5 gives
    // 128.0, stored as 128.
    value = _mm_min_ps(_mm_max_ps(value, _mm_setzero_ps()), _mm_set1_ps(1.f));
    __m128i bytes =
        _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(value, _mm_set1_ps(255.f)), _mm_set1_ps(0.5f)));
    // The saturating packs narrow int32 to uint16 to uint8, so the low four bytes hold the y, u,
    // v, a lanes in order.
    bytes = _mm_packus_epi16(_mm_packus_epi32(bytes, bytes), bytes);
    const int packed = _mm_cvtsi128_si32(bytes);
    // memcpy writes the four bytes without any alignment or type requirement on the pixel.
    std::memcpy(p, &packed, 4);
}

// YuvaOfUnitClamped of two pixels held as eight floats.
VMFX_AVX2 inline void StoreUnitPixels2(SYuva* p, __m256 value) {
    // The same clamp and rounding as StoreUnitPixel, on eight lanes, packed to eight bytes and
    // stored as one 64-bit write.
    const __m256i ints = avx2::ByteOfUnit(avx2::Clamp01(value));
    const __m128i words =
        _mm_packus_epi32(_mm256_castsi256_si128(ints), _mm256_extracti128_si256(ints, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(words, words));
}

VMFX_AVX2 inline __m128 Load4(const VFloat4& v) {
    return _mm_setr_ps(v.x, v.y, v.z, v.w);
}

// R rows of a horizontal pass, their running sums interleaved; `buffer` holds R rows of floats.
template <int R> VMFX_AVX2 void BlurRowsAvx2(const SBlurYuvaLineArgs& a, int line0, float* buffer) {
    // Each of the R rows is converted to floats once, at j * n * 4 in buffer, so every sample read
    // below is a float load; BlurRowsFast sizes buffer to width * 4 * kRows.
    const int n = a.width;
    const int r = a.radius > 0 ? a.radius : 0;
    const __m128 weight = _mm_set1_ps(BlurWeight(r));
    const float* in[R];
    SYuva* out[R];
    for (int j = 0; j < R; ++j) {
        float* row = buffer + static_cast<long long>(j) * n * 4;
        UnitBytes(row, a.src.base + static_cast<long long>(a.src.pitchBytes) * (line0 + j), n * 4);
        in[j] = row;
        out[j] = RowOf(a.pDst, a.dst_stridePer4, line0 + j);
    }
    __m128 sum[R];
    if (r <= kSequentialBlurRadius) {
        // Pixel index times four floats per pixel gives the offset of its y, u, v, a in the row
        // buffer.
        const int first = BlurLineIndex(-r, n);
        for (int j = 0; j < R; ++j)
            sum[j] = _mm_loadu_ps(in[j] + first * 4);
        for (int k = -r + 1; k <= r; ++k) {
            const int at = BlurLineIndex(k, n) * 4;
            for (int j = 0; j < R; ++j)
                sum[j] = _mm_add_ps(sum[j], _mm_loadu_ps(in[j] + at));
        }
    } else {
        // Large radii take the first window from BlurFirstWindow, which reads through the texture
        // reference, not through the converted buffer.
        for (int j = 0; j < R; ++j)
            sum[j] = Load4(BlurFirstWindow<YuvaRowLine>(a, line0 + j, n, r));
    }
    for (int j = 0; j < R; ++j)
        StoreUnitPixel(out[j], _mm_mul_ps(sum[j], weight));
    // Each step updates all R sums before moving to the next sample.
    for (int i = 1; i < n; ++i) {
        const int ahead = BlurLineIndex(static_cast<long long>(i) + r, n) * 4;
        const int behind = BlurLineIndex(static_cast<long long>(i) - 1 - r, n) * 4;
        for (int j = 0; j < R; ++j) {
            sum[j] = _mm_sub_ps(_mm_add_ps(sum[j], _mm_loadu_ps(in[j] + ahead)),
                                _mm_loadu_ps(in[j] + behind));
            StoreUnitPixel(out[j] + i, _mm_mul_ps(sum[j], weight));
        }
    }
}

// One strip of columns x0 .. x0 + count - 1 of a vertical pass, walked row by row.
VMFX_AVX2 void BlurColumnStripAvx2(const SBlurYuvaLineArgs& a, int x0, int count) {
    // count is at most 64, which BlurColumnsFast guarantees, so these arrays of 256 floats always
    // suffice.
    constexpr int kMaxPixels = 64;
    const int n = a.height;
    const int r = a.radius > 0 ? a.radius : 0;
    const float inv = BlurWeight(r);
    const __m256 weight = _mm256_set1_ps(inv);
    const int floats = count * 4;
    // Each pixel is four floats, so at most one pixel is left over: count 5 gives 20 floats, 16 by
    // vector and the fifth pixel by the 128-bit path.
    const int vectorFloats = floats / 8 * 8; // whole pixel pairs; an odd pixel goes alone
    alignas(32) float sum[kMaxPixels * 4];
    alignas(32) float sample[kMaxPixels * 4];
    // x0 * 4 moves to the strip's first pixel within a source row.
    const auto rowBytes = [&](int row) {
        return a.src.base + static_cast<long long>(a.src.pitchBytes) * row + x0 * 4;
    };
    if (r <= kSequentialBlurRadius) {
        // The first window row converts straight into sum; each later row goes through sample and
        // is added lane by lane.
        UnitBytes(sum, rowBytes(BlurLineIndex(-r, n)), floats);
        for (int k = -r + 1; k <= r; ++k) {
            UnitBytes(sample, rowBytes(BlurLineIndex(k, n)), floats);
            for (int f = 0; f < floats; ++f)
                sum[f] = sum[f] + sample[f];
        }
    } else {
        for (int c = 0; c < count; ++c) {
            const VFloat4 first = BlurFirstWindow<YuvaColumnLine>(a, x0 + c, n, r);
            sum[c * 4] = first.x;
            sum[c * 4 + 1] = first.y;
            sum[c * 4 + 2] = first.z;
            sum[c * 4 + 3] = first.w;
        }
    }
    // Row 0 only writes the first window; ahead and behind stay null there and are read only when
    // i > 0.
    for (int i = 0; i < n; ++i) {
        SYuva* out = RowOf(a.pDst, a.dst_stridePer4, i) + x0;
        const std::uint8_t* ahead = nullptr;
        const std::uint8_t* behind = nullptr;
        if (i > 0) {
            ahead = rowBytes(BlurLineIndex(static_cast<long long>(i) + r, n));
            behind = rowBytes(BlurLineIndex(static_cast<long long>(i) - 1 - r, n));
        }
        int f = 0;
        for (; f < vectorFloats; f += 8) {
            // Aligned loads are exact: sum is 32-byte aligned and f steps by eight floats.
            __m256 s = _mm256_load_ps(sum + f);
            if (i > 0) {
                s = _mm256_sub_ps(_mm256_add_ps(s, avx2::UnitOfBytes8(ahead + f)),
                                  avx2::UnitOfBytes8(behind + f));
                _mm256_store_ps(sum + f, s);
            }
            StoreUnitPixels2(out + f / 4, _mm256_mul_ps(s, weight));
        }
        if (f < floats) {
            // f is a multiple of eight floats here, so the 16-byte aligned load holds.
            __m128 s = _mm_load_ps(sum + f);
            if (i > 0) {
                float aheadUnit[4], behindUnit[4];
                UnitBytes(aheadUnit, ahead + f, 4);
                UnitBytes(behindUnit, behind + f, 4);
                s = _mm_sub_ps(_mm_add_ps(s, _mm_loadu_ps(aheadUnit)), _mm_loadu_ps(behindUnit));
                _mm_store_ps(sum + f, s);
            }
            StoreUnitPixel(out + f / 4, _mm_mul_ps(s, _mm_set1_ps(inv)));
        }
    }
}

// Whether the fast paths apply: the point fetch reads sample i of line j at (i, j) exactly when
// the source view has the pass's size, and the source must not be the destination.
bool BlurYuvaFastApplies(const SBlurYuvaLineArgs& a) {
    // Besides the size match, both strides must be positive, since the overlap test below assumes
    // the ranges grow upward.
    if (!CpuFastPathEnabled() || a.width <= 0 || a.height <= 0 || a.src.width != a.width ||
        a.src.height != a.height || a.src.pitchBytes <= 0 || a.dst_stridePer4 <= 0)
        return false;
    const auto* srcBegin = a.src.base;
    const auto* srcEnd = srcBegin + static_cast<long long>(a.src.pitchBytes) * a.height;
    const auto* dstBegin = reinterpret_cast<const std::uint8_t*>(a.pDst);
    const auto* dstEnd = dstBegin + static_cast<long long>(a.dst_stridePer4) * 4 * a.height;
    // Byte ranges of whole rows must not overlap; an in-place pass, with source equal to
    // destination, takes the generic path.
    return srcEnd <= dstBegin || dstEnd <= srcBegin;
}

bool BlurRowsFast(const SBlurYuvaLineArgs& args) {
    if (!BlurYuvaFastApplies(args))
        return false;
    constexpr int kRows = 4;
    // Tasks get at least a grain of 16 lines; each runs groups of four rows, then any rest one row
    // at a time, both using one thread's scratch.
    tbb::parallel_for(tbb::blocked_range<int>(0, args.height, 4 * kRows),
                      [&](const tbb::blocked_range<int>& lines) {
                          float* buffer =
                              CpuAlignedScratch(static_cast<std::size_t>(args.width) * 4 * kRows);
                          const SBlurYuvaLineArgs local = args; // see RunCpuRowsWith
                          int line = lines.begin();
                          for (; line + kRows <= lines.end(); line += kRows)
                              BlurRowsAvx2<kRows>(local, line, buffer);
                          for (; line < lines.end(); ++line)
                              BlurRowsAvx2<1>(local, line, buffer);
                      });
    return true;
}

bool BlurColumnsFast(const SBlurYuvaLineArgs& args) {
    if (!BlurYuvaFastApplies(args))
        return false;
    constexpr int kStrip = 64;
    // One task unit per 64-column strip; the last strip gets the remaining columns.
    tbb::parallel_for(tbb::blocked_range<int>(0, (args.width + kStrip - 1) / kStrip),
                      [&](const tbb::blocked_range<int>& strips) {
                          const SBlurYuvaLineArgs local = args; // see RunCpuRowsWith
                          for (int strip = strips.begin(); strip != strips.end(); ++strip) {
                              const int x0 = strip * kStrip;
                              BlurColumnStripAvx2(local, x0, std::min(kStrip, args.width - x0));
                          }
                      });
    return true;
}

// The float plane passes' fast paths (the glow of Shine): the running sums of BlurLine, eight
// lines per vector, each lane taking exactly the steps of its line. A point read of sample i of
// line j is element (i, j) of the plane (i + 0.5 truncates to i below 2^22).
using FloatColumnLine = TBlurFloatLine<CpuFloatPoint, true>;
using FloatRowLine = TBlurFloatLine<CpuFloatPoint, false>;

bool BlurFloatFastApplies(const SBlurFloatLineArgs& a) {
    // Besides the 2^22 bound, a pitch that is a multiple of 4 keeps each row on a float boundary
    // relative to the base.
    if (!CpuFastPathEnabled() || a.width <= 0 || a.height <= 0 || a.width >= (1 << 22) ||
        a.height >= (1 << 22) || a.src.width != a.width || a.src.height != a.height ||
        a.src.pitchBytes <= 0 || a.src.pitchBytes % 4 != 0 || a.dst_stridePer4 <= 0)
        return false;
    const auto* srcBegin = a.src.base;
    const auto* srcEnd = srcBegin + static_cast<long long>(a.src.pitchBytes) * a.height;
    const auto* dstBegin = reinterpret_cast<const std::uint8_t*>(a.pDst);
    const auto* dstEnd = dstBegin + static_cast<long long>(a.dst_stridePer4) * 4 * a.height;
    return srcEnd <= dstBegin || dstEnd <= srcBegin;
}

// Row i of the source plane as floats.
inline const float* FloatRow(const SBlurFloatLineArgs& a, int i) {
    return reinterpret_cast<const float*>(a.src.base +
                                          static_cast<long long>(a.src.pitchBytes) * i);
}

// Columns x0 .. x0 + 8 * vectors - 1 of the vertical pass, walked row by row.
template <int kVectors> VMFX_AVX2 void BlurFloatColumnsAvx2(const SBlurFloatLineArgs& a, int x0) {
    // Each lane holds one column's running sum; unaligned loads are used because x0 need not be a
    // multiple of eight.
    const int n = a.height;
    const int r = a.radius > 0 ? a.radius : 0;
    const __m256 weight = _mm256_set1_ps(BlurWeight(r));
    __m256 sum[kVectors];
    if (r <= kSequentialBlurRadius) {
        const float* first = FloatRow(a, BlurLineIndex(-r, n)) + x0;
        for (int v = 0; v < kVectors; ++v)
            sum[v] = _mm256_loadu_ps(first + 8 * v);
        for (int k = -r + 1; k <= r; ++k) {
            const float* row = FloatRow(a, BlurLineIndex(k, n)) + x0;
            for (int v = 0; v < kVectors; ++v)
                sum[v] = _mm256_add_ps(sum[v], _mm256_loadu_ps(row + 8 * v));
        }
    } else {
        // BlurFirstWindow gives one column at a time, so the values are gathered into an aligned
        // array and then loaded as vectors.
        alignas(32) float first[8 * kVectors];
        for (int c = 0; c < 8 * kVectors; ++c)
            first[c] = BlurFirstWindow<FloatColumnLine>(a, x0 + c, n, r);
        for (int v = 0; v < kVectors; ++v)
            sum[v] = _mm256_load_ps(first + 8 * v);
    }
    float* out = RowOf(a.pDst, a.dst_stridePer4, 0) + x0;
    for (int v = 0; v < kVectors; ++v)
        _mm256_storeu_ps(out + 8 * v, _mm256_mul_ps(sum[v], weight));
    for (int i = 1; i < n; ++i) {
        const float* ahead = FloatRow(a, BlurLineIndex(static_cast<long long>(i) + r, n)) + x0;
        const float* behind = FloatRow(a, BlurLineIndex(static_cast<long long>(i) - 1 - r, n)) + x0;
        out = RowOf(a.pDst, a.dst_stridePer4, i) + x0;
        for (int v = 0; v < kVectors; ++v) {
            sum[v] = _mm256_sub_ps(_mm256_add_ps(sum[v], _mm256_loadu_ps(ahead + 8 * v)),
                                   _mm256_loadu_ps(behind + 8 * v));
            _mm256_storeu_ps(out + 8 * v, _mm256_mul_ps(sum[v], weight));
        }
    }
}

bool BlurFloatColumnsFast(const SBlurFloatLineArgs& args) {
    if (!BlurFloatFastApplies(args))
        return false;
    constexpr int kStrip = 64;
    // Width 150 gives two full strips (128 columns), two single vectors (16 columns) and
    // columnsDone 144, leaving six columns for BlurLine.
    const int strips = args.width / kStrip;
    const int vectors = (args.width - strips * kStrip) / 8;
    const int columnsDone = strips * kStrip + vectors * 8;
    // The extra index past the strips does the leftover columns; when width is a multiple of 64
    // its loops are empty.
    tbb::parallel_for(tbb::blocked_range<int>(0, strips + 1),
                      [&](const tbb::blocked_range<int>& range) {
                          const SBlurFloatLineArgs local = args; // see RunCpuRowsWith
                          for (int strip = range.begin(); strip != range.end(); ++strip) {
                              if (strip < strips) {
                                  BlurFloatColumnsAvx2<kStrip / 8>(local, strip * kStrip);
                                  continue;
                              }
                              // The last columns: whole vectors, then the rest one column at a
                              // time.
                              for (int v = 0; v < vectors; ++v)
                                  BlurFloatColumnsAvx2<1>(local, strips * kStrip + 8 * v);
                              for (int x = columnsDone; x < local.width; ++x)
                                  BlurLine<FloatColumnLine>(local, x);
                          }
                      });
    return true;
}

// Rows 0 .. 7 of m become its columns.
VMFX_AVX2 inline void Transpose8(__m256* m) {
    // A transpose in three steps: unpack pairs of rows, shuffle into groups of four, then swap
    // 128-bit halves; afterwards m[k] holds element k of every original row.
    const __m256 t0 = _mm256_unpacklo_ps(m[0], m[1]);
    const __m256 t1 = _mm256_unpackhi_ps(m[0], m[1]);
    const __m256 t2 = _mm256_unpacklo_ps(m[2], m[3]);
    const __m256 t3 = _mm256_unpackhi_ps(m[2], m[3]);
    const __m256 t4 = _mm256_unpacklo_ps(m[4], m[5]);
    const __m256 t5 = _mm256_unpackhi_ps(m[4], m[5]);
    const __m256 t6 = _mm256_unpacklo_ps(m[6], m[7]);
    const __m256 t7 = _mm256_unpackhi_ps(m[6], m[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    m[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    m[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    m[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    m[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    m[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    m[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    m[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    m[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// Rows line0 .. line0 + 7 of the horizontal pass: the rows are turned into columns of `in`
// (sample i of the eight rows at in + 8 i), summed as one vector of eight running sums into
// `out`, and turned back.
VMFX_AVX2 void BlurFloatRows8Avx2(const SBlurFloatLineArgs& a, int line0, float* in, float* out) {
    // in and out each hold n * 8 floats and are 32-byte aligned, because out starts width * 32
    // bytes after an aligned in, so the aligned loads and stores below hold.
    const int n = a.width;
    const int r = a.radius > 0 ? a.radius : 0;
    const int whole = n / 8 * 8;
    const float* rows[8];
    float* dstRows[8];
    for (int j = 0; j < 8; ++j) {
        rows[j] = FloatRow(a, line0 + j);
        dstRows[j] = RowOf(a.pDst, a.dst_stridePer4, line0 + j);
    }
    __m256 block[8];
    // Whole blocks of eight samples are transposed; n = 21 gives whole 16, and samples 16 .. 20
    // are copied one by one.
    for (int i = 0; i < whole; i += 8) {
        for (int j = 0; j < 8; ++j)
            block[j] = _mm256_loadu_ps(rows[j] + i);
        Transpose8(block);
        for (int k = 0; k < 8; ++k)
            _mm256_store_ps(in + 8 * (i + k), block[k]);
    }
    for (int i = whole; i < n; ++i)
        for (int j = 0; j < 8; ++j)
            in[8 * i + j] = rows[j][i];

    __m256 sum;
    if (r <= kSequentialBlurRadius) {
        // Each lane sums the window of its own row, in BlurLine's order.
        sum = _mm256_load_ps(in + 8 * BlurLineIndex(-r, n));
        for (int k = -r + 1; k <= r; ++k)
            sum = _mm256_add_ps(sum, _mm256_load_ps(in + 8 * BlurLineIndex(k, n)));
    } else {
        alignas(32) float first[8];
        for (int j = 0; j < 8; ++j)
            first[j] = BlurFirstWindow<FloatRowLine>(a, line0 + j, n, r);
        sum = _mm256_load_ps(first);
    }
    const __m256 weight = _mm256_set1_ps(BlurWeight(r));
    // out[0 .. 7] holds sample 0 of the eight rows; the sample at i lives at out + 8 i.
    _mm256_store_ps(out, _mm256_mul_ps(sum, weight));
    for (int i = 1; i < n; ++i) {
        const int ahead = BlurLineIndex(static_cast<long long>(i) + r, n);
        const int behind = BlurLineIndex(static_cast<long long>(i) - 1 - r, n);
        sum = _mm256_sub_ps(_mm256_add_ps(sum, _mm256_load_ps(in + 8 * ahead)),
                            _mm256_load_ps(in + 8 * behind));
        _mm256_store_ps(out + 8 * i, _mm256_mul_ps(sum, weight));
    }

    // The same transpose turns the results back into rows of the destination.
    for (int i = 0; i < whole; i += 8) {
        for (int k = 0; k < 8; ++k)
            block[k] = _mm256_load_ps(out + 8 * (i + k));
        Transpose8(block);
        for (int j = 0; j < 8; ++j)
            _mm256_storeu_ps(dstRows[j] + i, block[j]);
    }
    for (int i = whole; i < n; ++i)
        for (int j = 0; j < 8; ++j)
            dstRows[j][i] = out[8 * i + j];
}

bool BlurFloatRowsFast(const SBlurFloatLineArgs& args) {
    if (!BlurFloatFastApplies(args))
        return false;
    // Height 21 gives two groups of eight rows; the extra index runs rows 16 .. 20 through
    // BlurLine.
    const int groups = args.height / 8;
    tbb::parallel_for(tbb::blocked_range<int>(0, groups + 1),
                      [&](const tbb::blocked_range<int>& range) {
                          const SBlurFloatLineArgs local = args; // see RunCpuRowsWith
                          const std::size_t floats = static_cast<std::size_t>(local.width) * 8;
                          // Two column buffers that grow to the widest row this thread has seen.
                          float* buffers = CpuAlignedScratch(2 * floats);
                          for (int group = range.begin(); group != range.end(); ++group) {
                              if (group < groups) {
                                  BlurFloatRows8Avx2(local, group * 8, buffers, buffers + floats);
                                  continue;
                              }
                              for (int line = groups * 8; line < local.height; ++line)
                                  BlurLine<FloatRowLine>(local, line);
                          }
                      });
    return true;
}

// One thread per line, 64-thread blocks.
template <class K>
bool LaunchLines(const gpu::KernelInfo& kernel, const typename K::Args& args,
                 gpu::StreamHandle stream) {
    // The block count comes from K::Width(args) with kBlurBlockThreads threads per block; a count
    // failure returns false without launching.
    int blocks = 0;
    if (!GetBlockCount_fromPixelCount(K::Width(args), static_cast<int>(kBlurBlockThreads), &blocks))
        return false;
    // Zero blocks means nothing to launch and still counts as success.
    if (blocks > 0)
        gpu::LaunchKernel(kernel, gpu::Dim3{static_cast<unsigned>(blocks), 1, 1},
                          gpu::Dim3{kBlurBlockThreads, 1, 1}, stream, args);
    return true;
}

template <class Args, class K>
bool RunOnDevice(const gpu::KernelInfo& kernel, Args& args, const void* src, int srcStride,
                 gpu::TextureFormat format, gpu::TextureReadMode read, gpu::StreamHandle stream,
                 const SBlurPassMessages& messages) {
    // The texture covers args' width and height with the given stride; a bind failure logs all
    // three.
    CTexture2D texture(format, gpu::TextureFilterMode::kPoint, read);
    if (!texture.Bind(src, args.width, args.height, srcStride)) {
        LogWrite3(args.width, args.height, srcStride, messages.bind, "E", __LINE__);
        return false;
    }
    args.src = TextureRefOf(&texture, src, srcStride, args.width, args.height, format,
                            gpu::TextureFilterMode::kPoint, read);
    // Unbind runs even after a failed launch; its failure wins, otherwise the launch result is
    // returned.
    const bool launched = LaunchLines<K>(kernel, args, stream);
    if (!texture.Unbind()) {
        LogWrite(messages.unbind, "E", __LINE__);
        return false;
    }
    return launched;
}
} // namespace

bool RunBlurPassYuva(bool vertical, std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                     int srcStride, int width, int height, int radius, gpu::StreamHandle stream,
                     bool cpu, const SBlurPassMessages& messages) {
    // The destination stride becomes whole SYuva pixels; src stays empty until a path fills it.
    SBlurYuvaLineArgs args{reinterpret_cast<SYuva*>(dst), dstStride / 4, width, height, radius, {}};
    // The CPU path always returns true, with the fast path tried first and the generic loops as
    // fallback.
    if (cpu) {
        args.src =
            TextureRefOf(nullptr, src, srcStride, width, height, gpu::TextureFormat::kUnsigned8x4,
                         gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kNormalizedFloat);
        if (vertical) {
            if (!BlurColumnsFast(args))
                RunCpuColumnStrips<YuvaColumnLine>(args);
        } else if (!BlurRowsFast(args)) {
            RunCpuLines<YuvaRowLine>(args);
        }
        return true;
    }
    // On the GPU the vertical flag picks the kernel; both read normalised floats through a point
    // filter.
    if (vertical)
        return RunOnDevice<SBlurYuvaLineArgs, KSubEffectBlurAverageY>(
            kKernel_SubEffect_BlurAverage_y_radiusIndependent, args, src, srcStride,
            gpu::TextureFormat::kUnsigned8x4, gpu::TextureReadMode::kNormalizedFloat, stream,
            messages);
    return RunOnDevice<SBlurYuvaLineArgs, KSubEffectBlurAverageX>(
        kKernel_SubEffect_BlurAverage_x_radiusIndependent, args, src, srcStride,
        gpu::TextureFormat::kUnsigned8x4, gpu::TextureReadMode::kNormalizedFloat, stream, messages);
}

bool RunBlurPassFloat1(bool vertical, float* dst, int dstStride, const float* src, int srcStride,
                       int width, int height, int radius, gpu::StreamHandle stream, bool cpu,
                       const SBlurPassMessages& messages) {
    // dstStride / 4 counts floats; kElementType reads the raw floats with no scaling.
    SBlurFloatLineArgs args{dst, dstStride / 4, width, height, radius, {}};
    if (cpu) {
        args.src =
            TextureRefOf(nullptr, src, srcStride, width, height, gpu::TextureFormat::kFloat32x1,
                         gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kElementType);
        // The fallbacks match YUVA: column strips for vertical passes, independent lines for
        // horizontal ones.
        if (vertical) {
            if (!BlurFloatColumnsFast(args))
                RunCpuColumnStrips<FloatColumnLine>(args);
        } else if (!BlurFloatRowsFast(args)) {
            RunCpuLines<FloatRowLine>(args);
        }
        return true;
    }
    if (vertical)
        return RunOnDevice<SBlurFloatLineArgs, KSubEffectBlurAverageYFloat1>(
            kKernel_SubEffect_BlurAverage_y_float1, args, src, srcStride,
            gpu::TextureFormat::kFloat32x1, gpu::TextureReadMode::kElementType, stream, messages);
    return RunOnDevice<SBlurFloatLineArgs, KSubEffectBlurAverageXFloat1>(
        kKernel_SubEffect_BlurAverage_x_float1, args, src, srcStride,
        gpu::TextureFormat::kFloat32x1, gpu::TextureReadMode::kElementType, stream, messages);
}
