/*
 * Converts between the editor's YUYV + A8 field and the YUVA working image, either at once on the
 * CPU or by queuing a kernel on a stream. The two Start functions turn byte strides and the
 * field's rows into argument blocks with element strides. With cpu they run a parallel row loop:
 * the AVX2 row functions or the generic per-pair routine. Otherwise they launch the device kernel
 * over width_per2 x height. The AVX2 rows take four or eight YUYV pairs per step and hand any
 * pairs left at the row's end to the generic routine's Pixel.
 */
#include "effect/conversion/Image_YuvaCUDA.h"

#include "effect/Kernels.h"
#include "effect/common/CpuFastPath.h"
#include "effect/common/CpuYuvaAvx2.h"
#include "effect/common/KernelRunners.h"
#include "effect/conversion/Image_YuvaCUDA_Pixel.h"
#include "gpu/Device.h"

namespace {
// Components of eight packed YUVA pixels as integers.
struct Ints8 {
    // Each lane holds one 0..255 component of one pixel as a 32-bit integer, so clamps and
    // averages need no widening.
    __m256i y, u, v, a;
};
// Splits eight SYuva words (Y in the low byte, A in the top byte) into components; A needs no mask
// because the shift leaves nothing above it.
VMFX_AVX2 inline Ints8 Components(__m256i pixels) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    return Ints8{_mm256_and_si256(pixels, low), _mm256_and_si256(_mm256_srli_epi32(pixels, 8), low),
                 _mm256_and_si256(_mm256_srli_epi32(pixels, 16), low),
                 _mm256_srli_epi32(pixels, 24)};
}

// ClampYUV_byAlpha with a = A / 255 of eight pixels, components kept apart.
VMFX_AVX2 inline Ints8 ClampedByOwnAlpha(const Ints8& p) {
    // The bounds scale with opacity, and + 0.5 with truncation rounds the non-negative results. At
    // A = 255 they are 0..255 for both luma and chroma, so nothing is clamped; at A = 0 they
    // collapse to Y 16 and chroma 128.
    const __m256 a = avx2::Unit(_mm256_cvtepi32_ps(p.a));
    const __m256i lowY = _mm256_cvttps_epi32(
        _mm256_sub_ps(_mm256_set1_ps(16.5f), _mm256_mul_ps(_mm256_set1_ps(16.f), a)));
    const __m256i highY = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_set1_ps(16.5f), _mm256_mul_ps(_mm256_set1_ps(239.f), a)));
    const __m256i lowC = _mm256_cvttps_epi32(
        _mm256_sub_ps(_mm256_set1_ps(128.5f), _mm256_mul_ps(_mm256_set1_ps(128.f), a)));
    const __m256i highC = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_set1_ps(128.5f), _mm256_mul_ps(_mm256_set1_ps(127.f), a)));
    return Ints8{_mm256_min_epi32(_mm256_max_epi32(p.y, lowY), highY),
                 _mm256_min_epi32(_mm256_max_epi32(p.u, lowC), highC),
                 _mm256_min_epi32(_mm256_max_epi32(p.v, lowC), highC), p.a};
}

// One row of KConvertYuyvA8ToYuva, four pairs (eight pixels) per step.
VMFX_AVX2 void FromYuyvA8RowAvx2(const SConvertYuyvA8ToYuvaArgs& a, int y) {
    const auto* yuyv =
        reinterpret_cast<const int*>(RowOf(a.pSrcYUYV, a.srcYUYV_stride_elementCount, y));
    const auto* alpha =
        reinterpret_cast<const std::uint8_t*>(RowOf(a.pSrcA8A8, a.srcA8A8_stride_elementCount, y));
    SYuva* dst = RowOf(a.pDstYUVA, a.dstYUVA_stride_elementCount, y);
    // Lane i takes pair i / 2: even lanes the pair's first pixel, odd lanes its second, hence the
    // luma shift of 0 or 16 (bytes y0 and y1 of the YUYV word).
    const __m256i pairOfPixel = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i lumaShift = _mm256_setr_epi32(0, 16, 0, 16, 0, 16, 0, 16);
    const __m256i low = _mm256_set1_epi32(0xFF);
    int x = 0;
    // Steps only while four whole pairs remain, so the 16-byte YUYV load and the 8-byte alpha load
    // stay inside the row; the last 0..3 pairs, or a whole row narrower than four pairs, go to the
    // generic routine.
    for (; x + 4 <= a.width_per2; x += 4) {
        const __m256i pairs = _mm256_permutevar8x32_epi32(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(yuyv + x))),
            pairOfPixel);
        Ints8 p;
        p.y = _mm256_and_si256(_mm256_srlv_epi32(pairs, lumaShift), low);
        // Both pixels of a pair share its U (byte 1) and V (byte 3); V is the top byte and needs
        // no mask.
        p.u = _mm256_and_si256(_mm256_srli_epi32(pairs, 8), low);
        p.v = _mm256_srli_epi32(pairs, 24);
        // Eight alpha bytes, two per pair, are zero-extended to one lane each, in the same pixel
        // order as the luma lanes.
        p.a =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + 2 * x)));
        const Ints8 c = ClampedByOwnAlpha(p);
        // The eight pixels of pairs x .. x + 3 land at YUVA elements 2x .. 2x + 7.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * x),
                            avx2::Pack(c.y, c.u, c.v, c.a));
    }
    for (; x < a.width_per2; ++x)
        KConvertYuyvA8ToYuva::Pixel<CpuTextures, ExactMath>(a, x, y);
}

// One row of KConvertYuvaToYuyvA8, eight pairs per step: lane k of each vector is pair k.
VMFX_AVX2 void ToYuyvA8RowAvx2(const SConvertYuvaToYuyvA8Args& a, int y) {
    const SYuva* src = RowOf(a.pSrcYUVA, a.srcYUVA_stride_elementCount, y);
    auto* yuyv = reinterpret_cast<int*>(RowOf(a.pDstYUYV, a.dstYUYV_stride_elementCount, y));
    auto* alpha =
        reinterpret_cast<std::uint8_t*>(RowOf(a.pDstA8A8, a.dstA8A8_stride_elementCount, y));
    const bool cut = a.cutRenderResultToSafeColor == 1;
    // Moves the even pixels of eight into the low half and the odd ones into the high half. The
    // 128-bit swaps below then join the halves of both loads, so p0 holds the first pixel of pairs
    // 0..7 and p1 the second.
    const __m256i evensFirst = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i one = _mm256_set1_epi32(1);
    int x = 0;
    // Sixteen pixels (eight pairs) per step while eight whole pairs remain, which keeps both
    // 32-byte loads inside the row.
    for (; x + 8 <= a.width_per2; x += 8) {
        const __m256i first = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * x)), evensFirst);
        const __m256i second = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * x + 8)), evensFirst);
        const Ints8 p0 =
            ClampedByOwnAlpha(Components(_mm256_permute2x128_si256(first, second, 0x20)));
        const Ints8 p1 =
            ClampedByOwnAlpha(Components(_mm256_permute2x128_si256(first, second, 0x31)));
        __m256i y0 = p0.y, y1 = p1.y;
        // Averages the pair's chroma from the clamped pixels, halves rounded up: U 100 and 101
        // give (201 + 1) >> 1 = 101.
        __m256i u = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(p0.u, p1.u), one), 1);
        __m256i v = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(p0.v, p1.v), one), 1);
        if (cut) {
            // CutYUV_toSafeColor with ExactMath.
            const __m256 a0 = avx2::Unit(_mm256_cvtepi32_ps(p0.a));
            const __m256 a1 = avx2::Unit(_mm256_cvtepi32_ps(p1.a));
            const __m256 luma = _mm256_set1_ps(219.f);
            const __m256 black = _mm256_set1_ps(16.f);
            const __m256i sixteen = _mm256_set1_epi32(16);
            y0 =
                _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_add_ps(black, _mm256_mul_ps(luma, a0))),
                                 _mm256_max_epi32(sixteen, y0));
            y1 =
                _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_add_ps(black, _mm256_mul_ps(luma, a1))),
                                 _mm256_max_epi32(sixteen, y1));
            // Chroma bounds use the pair's smaller opacity, because both pixels share one U and V.
            const __m256 am = avx2::Unit(_mm256_cvtepi32_ps(_mm256_min_epi32(p0.a, p1.a)));
            const __m256 lowBound =
                _mm256_sub_ps(_mm256_set1_ps(128.f), _mm256_mul_ps(_mm256_set1_ps(112.f), am));
            // For a bound of 84.08, truncation gives 84, which is below the bound, so the low
            // limit becomes 85; an exact bound such as 72 stays 72.
            const __m256i lowTrunc = _mm256_cvttps_epi32(lowBound);
            // + 1 where trunc < bound: the compare's all-ones lanes are -1.
            const __m256i lowC = _mm256_sub_epi32(
                lowTrunc, _mm256_castps_si256(
                              _mm256_cmp_ps(_mm256_cvtepi32_ps(lowTrunc), lowBound, _CMP_LT_OQ)));
            const __m256i highC = _mm256_cvttps_epi32(
                _mm256_add_ps(_mm256_set1_ps(128.f), _mm256_mul_ps(_mm256_set1_ps(112.f), am)));
            u = _mm256_min_epi32(highC, _mm256_max_epi32(lowC, u));
            v = _mm256_min_epi32(highC, _mm256_max_epi32(lowC, v));
        }
        // Lane k becomes the YUYV word of pair x + k, with y0, u, y1, v from the low byte up.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(yuyv + x), avx2::Pack(y0, u, y1, v));
        // Each pair's two alphas form one 16-bit value. The unsigned pack keeps these values in
        // the low half of each 128-bit lane, and the 0x08 qword order joins words 0..3 and 4..7,
        // so 16 bytes hold the alpha of all eight pairs.
        const __m256i words = _mm256_or_si256(p0.a, _mm256_slli_epi32(p1.a, 8));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + 2 * x), _mm256_castsi256_si128(packed));
    }
    for (; x < a.width_per2; ++x)
        KConvertYuvaToYuyvA8::Pixel<CpuTextures, ExactMath>(a, x, y);
}

// Runs row(local, y) in parallel for every row below args.height, in chunks of at most eight rows,
// each chunk on its own copy of the arguments.
template <class Args, class Row> void RunRowsFast(const Args& args, Row row) {
    tbb::parallel_for(tbb::blocked_range<int>(0, args.height, 8),
                      [&](const tbb::blocked_range<int>& rows) {
                          const Args local = args; // see RunCpuRowsWith
                          for (int y = rows.begin(); y != rows.end(); ++y)
                              row(local, y);
                      });
}

// Address of the field's first row, firstRow byte strides past base. The product is formed in 64
// bits, so a large stride times row cannot overflow int.
template <class T> T* FieldStart(T* base, int stride, const SFieldRows& rows) {
    return reinterpret_cast<T*>(
        reinterpret_cast<std::uintptr_t>(base) +
        static_cast<std::uintptr_t>(static_cast<long long>(stride) * rows.firstRow));
}
} // namespace

bool Image_YuvaCUDA_StartConvert_fromYuyvA8(std::uint8_t* dstYuva, int dstYuvaStride,
                                            const std::uint8_t* srcYuyv, int srcYuyvStride,
                                            const std::uint8_t* srcA8, int srcA8Stride,
                                            const FrameGeometry& geometry, int fieldMode,
                                            gpu::StreamHandle stream, bool cpu) {
    // Gives the field's first row, the row step (pitchFactor buffer rows) and the row count; every
    // plane below is offset and strided by the same rows.
    const SFieldRows rows = FieldRowsOf(geometry, fieldMode);
    SConvertYuyvA8ToYuvaArgs args;
    args.pDstYUVA = reinterpret_cast<SYuva*>(FieldStart(dstYuva, dstYuvaStride, rows));
    // Element stride is the byte stride times pitchFactor over the element size (4 bytes for YUVA
    // and YUYV, 2 for A8A8): 7680 bytes with pitchFactor 2 gives 3840 YUVA elements.
    args.dstYUVA_stride_elementCount = dstYuvaStride * rows.pitchFactor / 4;
    args.pSrcYUYV = reinterpret_cast<const SYuyv*>(FieldStart(srcYuyv, srcYuyvStride, rows));
    args.srcYUYV_stride_elementCount = srcYuyvStride * rows.pitchFactor / 4;
    args.pSrcA8A8 = reinterpret_cast<const SA8A8*>(FieldStart(srcA8, srcA8Stride, rows));
    args.srcA8A8_stride_elementCount = srcA8Stride * rows.pitchFactor / 2;
    // Counts whole pixel pairs. A zero or negative width gives no pairs, and for an odd width the
    // last column belongs to no pair and is not written.
    args.width_per2 = geometry.width > 0 ? geometry.width / 2 : 0;
    args.height = rows.rowCount;
    // CPU work is done before returning: the AVX2 rows where CpuFastPathEnabled() holds, the
    // generic per-pair routine otherwise.
    if (cpu) {
        if (CpuFastPathEnabled())
            RunRowsFast(args, FromYuyvA8RowAvx2);
        else
            RunCpuRows<KConvertYuyvA8ToYuva>(args);
        return true;
    }
    // A refused launch is not reported here: queued work reports at the stream's next sync.
    gpu::LaunchKernel(kKernel_ConvertYuyvA8_toYUVA, SharedGrid(args.width_per2, args.height),
                      SharedBlock(), stream, args);
    return true;
}

bool Image_YuvaCUDA_StartConvert_toYuyvA8(std::uint8_t* dstYuyv, int dstYuyvStride,
                                          std::uint8_t* dstA8, int dstA8Stride,
                                          const std::uint8_t* srcYuva, int srcYuvaStride,
                                          const FrameGeometry& geometry, int fieldMode,
                                          gpu::StreamHandle stream, int cutRenderResultToSafeColor,
                                          bool cpu) {
    const SFieldRows rows = FieldRowsOf(geometry, fieldMode);
    SConvertYuvaToYuyvA8Args args;
    args.pDstYUYV = reinterpret_cast<SYuyv*>(FieldStart(dstYuyv, dstYuyvStride, rows));
    args.dstYUYV_stride_elementCount = dstYuyvStride * rows.pitchFactor / 4;
    args.pDstA8A8 = reinterpret_cast<SA8A8*>(FieldStart(dstA8, dstA8Stride, rows));
    args.dstA8A8_stride_elementCount = dstA8Stride * rows.pitchFactor / 2;
    args.pSrcYUVA = reinterpret_cast<const SYuva*>(FieldStart(srcYuva, srcYuvaStride, rows));
    args.srcYUVA_stride_elementCount = srcYuvaStride * rows.pitchFactor / 4;
    // Only the value 1 turns on the Safe Color cut, in both the AVX2 rows and the generic routine.
    args.cutRenderResultToSafeColor = cutRenderResultToSafeColor;
    args.width_per2 = geometry.width > 0 ? geometry.width / 2 : 0;
    args.height = rows.rowCount;
    if (cpu) {
        if (CpuFastPathEnabled())
            RunRowsFast(args, ToYuyvA8RowAvx2);
        else
            RunCpuRows<KConvertYuvaToYuyvA8>(args);
        return true;
    }
    // One device thread per pair and row, the same split as the CPU loops.
    gpu::LaunchKernel(kKernel_ConvertYUVA_toYuyvA8, SharedGrid(args.width_per2, args.height),
                      SharedBlock(), stream, args);
    return true;
}
