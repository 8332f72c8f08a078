#include "effect/wave/SubEffect_Wave.h"

#include "effect/common/CpuFastPaths.h"
#include "effect/common/CpuYuvaAvx2.h"
#include "effect/common/CpuYuvaTextures.h"
#include "effect/common/KernelInfoDef.h"
#include "effect/common/SubEffectRunners.h"
#include "effect/common/SubEffectValues.h"
#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_Wave, kernel_SubEffect_Wave, KSubEffectWave)

namespace {
constexpr float kPi = 3.141593f;

// ---- CPU fast path: the bytes of the generic row loop. Where a row has no shear the source
// column of every pixel is its own column, so the linear fetch only blends two texels of that
// column, and the sine depends on the column alone: it is taken once per launch. A row whose
// samples can only come from wholly transparent source rows (or from outside) is transparent.
#define VMFX_CPU_BODY inline __attribute__((always_inline))

struct SWaveColumns {
    const float* lift;             // amplitude * sin(...) of column x, as the routine computes it
    float liftMin;                 // over all columns
    float liftMax;                 //
    const unsigned char* rowEmpty; // 1: the source row holds only transparent pixels
};

bool SameTexel(const std::uint8_t* p, const std::uint8_t* q) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, q, 4);
    return a == b;
}

// Whether every source row from which a pixel of row fy can be blended is empty. The fetch row
// of sample row sy lies within floor(sy) - 1 .. ceil(sy) + 1, clamped to the view.
bool OnlyEmptyRowsReach(const SSubEffectWaveArgs& a, const SWaveColumns& columns, float fy) {
    const double lowest = static_cast<double>(fy) - static_cast<double>(columns.liftMax);
    const double highest = static_cast<double>(fy) - static_cast<double>(columns.liftMin);
    if (!(lowest == lowest) || !(highest == highest))
        return false;
    const double last = a.height - 1;
    const double from = std::min(std::max(std::floor(lowest) - 2.0, 0.0), last);
    const double to = std::min(std::max(std::ceil(highest) + 2.0, 0.0), last);
    for (int row = static_cast<int>(from); row <= static_cast<int>(to); ++row)
        if (!columns.rowEmpty[row])
            return false;
    return true;
}

// Pixel x of a row fy without shear: the source column is x itself.
VMFX_CPU_BODY SYuva WaveNoShearPixel(const SSubEffectWaveArgs& a, const SWaveColumns& columns,
                                     float fy, int x) {
    const STextureRef& t = a.texWave_src;
    const bool waved = a.params.waveLength != 0.f;
    const float lastRow = static_cast<float>(t.height - 1);
    const float sx = static_cast<float>(x);
    const float sy = waved ? fy - columns.lift[x] : fy;
    SYuva o = TransparentYuva();
    if (sx >= 0.f && sy >= 0.f && sx <= static_cast<float>(a.width) &&
        sy <= static_cast<float>(a.height)) {
        // The linear fetch at (x + 0.5, sy + 0.5): weight 0 on column x + 1.
        float f = (sy + 0.5f) - 0.5f;
        f = f > 0.f ? (f < lastRow ? f : lastRow) : 0.f;
        const int iy = static_cast<int>(f);
        const int iy1 = iy + 1 < t.height ? iy + 1 : t.height - 1;
        const float ty = f - static_cast<float>(iy);
        const std::uint8_t* p0 = cpu_yuva::TexelAt(t, x, iy);
        const std::uint8_t* p1 = cpu_yuva::TexelAt(t, x, iy1);
        if (SameTexel(p0, p1)) {
            // A blend of a texel with itself rounds back to it.
            o = SYuva{p0[0], p0[1], p0[2], p0[3]};
        } else {
            float r[4];
            for (int c = 0; c < 4; ++c) {
                const float top = static_cast<float>(p0[c]);
                const float bottom = static_cast<float>(p1[c]);
                r[c] = (top * (1.f - ty) + bottom * ty) / 255.f;
            }
            o = YuvaOfUnit(VFloat4{r[0], r[1], r[2], r[3]});
        }
    }
    return o;
}

// Eight pixels x .. x + 7 of a row fy without shear, each lane the steps of WaveNoShearPixel (a
// texel blended with itself gives the texel, as the shortcut there says).
VMFX_AVX2 __m256i WaveNoShear8(const SSubEffectWaveArgs& a, const SWaveColumns& columns, __m256 fy,
                               int x) {
    const STextureRef& t = a.texWave_src;
    const __m256 sx = avx2::Columns(x);
    const __m256 sy =
        a.params.waveLength != 0.f ? _mm256_sub_ps(fy, _mm256_loadu_ps(columns.lift + x)) : fy;
    const __m256 zero = _mm256_setzero_ps();
    const __m256 inside = _mm256_and_ps(
        _mm256_and_ps(_mm256_cmp_ps(sx, zero, _CMP_GE_OQ), _mm256_cmp_ps(sy, zero, _CMP_GE_OQ)),
        _mm256_and_ps(_mm256_cmp_ps(sx, _mm256_set1_ps(static_cast<float>(a.width)), _CMP_LE_OQ),
                      _mm256_cmp_ps(sy, _mm256_set1_ps(static_cast<float>(a.height)), _CMP_LE_OQ)));
    const __m256i transparent = avx2::TransparentPixels();
    const int insideBits = _mm256_movemask_ps(inside);
    if (insideBits == 0)
        return transparent;
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 lastRow = _mm256_set1_ps(static_cast<float>(t.height - 1));
    __m256 f = _mm256_sub_ps(_mm256_add_ps(sy, half), half);
    // f > 0 ? (f < last ? f : last) : 0
    f = _mm256_and_ps(_mm256_blendv_ps(lastRow, f, _mm256_cmp_ps(f, lastRow, _CMP_LT_OQ)),
                      _mm256_cmp_ps(f, zero, _CMP_GT_OQ));
    const __m256i iy = _mm256_cvttps_epi32(f);
    const __m256i iy1 = _mm256_min_epi32(_mm256_add_epi32(iy, _mm256_set1_epi32(1)),
                                         _mm256_set1_epi32(t.height - 1));
    const __m256 ty = _mm256_sub_ps(f, _mm256_cvtepi32_ps(iy));
    const __m256i stride = _mm256_set1_epi32(t.pitchBytes / 4);
    const __m256i column =
        _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const int* base = reinterpret_cast<const int*>(t.base);
    const __m256i mask = _mm256_castps_si256(inside);
    const __m256i p0 = _mm256_mask_i32gather_epi32(
        transparent, base, _mm256_add_epi32(_mm256_mullo_epi32(iy, stride), column), mask, 4);
    const __m256i p1 = _mm256_mask_i32gather_epi32(
        transparent, base, _mm256_add_epi32(_mm256_mullo_epi32(iy1, stride), column), mask, 4);
    const avx2::Yuva8 top = avx2::Unpack(p0);
    const avx2::Yuva8 bottom = avx2::Unpack(p1);
    const __m256 rest = _mm256_sub_ps(_mm256_set1_ps(1.f), ty);
    const auto mix = [&](__m256 u, __m256 d) __attribute__((target("avx2"))) {
        return avx2::ByteOfScaled(_mm256_add_ps(_mm256_mul_ps(u, rest), _mm256_mul_ps(d, ty)));
    };
    const __m256i mixed = avx2::Pack(mix(top.y, bottom.y), mix(top.u, bottom.u),
                                     mix(top.v, bottom.v), mix(top.a, bottom.a));
    // Lanes whose two texels are one keep it; outside lanes are transparent.
    const __m256i same = _mm256_cmpeq_epi32(p0, p1);
    return _mm256_blendv_epi8(transparent, _mm256_blendv_epi8(mixed, p0, same), mask);
}

VMFX_CPU_BODY void WaveRowsBody(const SSubEffectWaveArgs& args, const SWaveColumns& columnsIn,
                                int y0, int y1) {
    // A private copy: the stores of the row cannot alias it, so it stays in registers.
    const SSubEffectWaveArgs a = args;
    const SWaveColumns columns = columnsIn;
    const SYuva transparent = TransparentYuva();
    for (int y = y0; y < y1; ++y) {
        const float fy = static_cast<float>(y);
        SYuva* out = RowOf(a.pDst, a.dst_stridePer4, y);
        // sx = x + shear exactly x when the shear is zero (of either sign).
        if (a.tanGradient * (fy - a.params.gradientCenterY) != 0.f) {
            for (int x = 0; x < a.width; ++x)
                KSubEffectWave::Pixel<CpuYuvaLinear, ExactMath>(a, x, y);
            continue;
        }
        if (OnlyEmptyRowsReach(a, columns, fy)) {
            for (int x = 0; x < a.width; ++x)
                out[x] = transparent;
            continue;
        }
        for (int x = 0; x < a.width; ++x)
            out[x] = WaveNoShearPixel(a, columns, fy, x);
    }
}

// As WaveRowsBody, eight pixels per step on the rows without shear.
VMFX_AVX2 void WaveRowsVector(const SSubEffectWaveArgs& args, const SWaveColumns& columnsIn, int y0,
                              int y1) {
    const SSubEffectWaveArgs a = args;
    const SWaveColumns columns = columnsIn;
    const SYuva transparent = TransparentYuva();
    const bool gatherable = avx2::GatherableYuva(a.texWave_src);
    for (int y = y0; y < y1; ++y) {
        const float fy = static_cast<float>(y);
        SYuva* out = RowOf(a.pDst, a.dst_stridePer4, y);
        if (a.tanGradient * (fy - a.params.gradientCenterY) != 0.f) {
            for (int x = 0; x < a.width; ++x)
                KSubEffectWave::Pixel<CpuYuvaLinear, ExactMath>(a, x, y);
            continue;
        }
        if (OnlyEmptyRowsReach(a, columns, fy)) {
            for (int x = 0; x < a.width; ++x)
                out[x] = transparent;
            continue;
        }
        int x = 0;
        if (gatherable) {
            const __m256 fyv = _mm256_set1_ps(fy);
            for (; x + 8 <= a.width; x += 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                                    WaveNoShear8(a, columns, fyv, x));
        }
        for (; x < a.width; ++x)
            out[x] = WaveNoShearPixel(a, columns, fy, x);
    }
}

void WaveRowsBaseline(const SSubEffectWaveArgs& a, const SWaveColumns& columns, int y0, int y1) {
    WaveRowsBody(a, columns, y0, y1);
}
__attribute__((target("avx2"))) void WaveRowsAvx2(const SSubEffectWaveArgs& a,
                                                  const SWaveColumns& columns, int y0, int y1) {
    WaveRowsVector(a, columns, y0, y1);
}

// How many of the row's leading pixels, in whole steps of eight, are transparent.
VMFX_AVX2 int TransparentRunAvx2(const std::uint8_t* row, int width) {
    const __m256i transparent = avx2::TransparentPixels();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4LL * x));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(pixels, transparent)) != -1)
            break;
    }
    return x;
}

void RunWaveCpu(const SSubEffectWaveArgs& a) {
    if (a.width <= 0 || a.height <= 0)
        return;
    const STextureRef& t = a.texWave_src;
    float* lift = CpuScratch<float, 10>(static_cast<std::size_t>(a.width));
    unsigned char* rowEmpty = CpuScratch<unsigned char, 11>(static_cast<std::size_t>(a.height));
    SWaveColumns columns{lift, 0.f, 0.f, rowEmpty};
    if (a.params.waveLength != 0.f) {
        for (int x = 0; x < a.width; ++x) {
            // The generic routine's term with sx = x.
            const float sx = static_cast<float>(x);
            lift[x] = a.params.amplitude *
                      ExactMath::Sin(ExactMath::Div(sx * (2.f * 3.141593f), a.params.waveLength) +
                                     a.params.phase);
        }
        columns.liftMin = *std::min_element(lift, lift + a.width);
        columns.liftMax = *std::max_element(lift, lift + a.width);
        // A NaN anywhere: no row is judged by the bounds.
        for (int x = 0; x < a.width; ++x)
            if (!(lift[x] == lift[x]))
                columns.liftMin = columns.liftMax = lift[x];
    }
    tbb::parallel_for(
        tbb::blocked_range<int>(0, a.height, 16), [&](const tbb::blocked_range<int>& rows) {
            const SYuva transparent = TransparentYuva();
            std::uint32_t empty;
            std::memcpy(&empty, &transparent, 4);
            const bool vector = CpuRowsUseAvx2();
            for (int y = rows.begin(); y != rows.end(); ++y) {
                const std::uint8_t* row = t.base + static_cast<long long>(t.pitchBytes) * y;
                int x = vector ? TransparentRunAvx2(row, t.width) : 0;
                for (; x < t.width; ++x) {
                    std::uint32_t v;
                    std::memcpy(&v, row + 4LL * x, 4);
                    if (v != empty)
                        break;
                }
                rowEmpty[y] = x == t.width ? 1 : 0;
            }
        });
    const bool avx2 = CpuRowsUseAvx2();
    tbb::parallel_for(tbb::blocked_range<int>(0, a.height, 4),
                      [&](const tbb::blocked_range<int>& rows) {
                          // A private copy: the stores cannot alias it.
                          const SSubEffectWaveArgs local = a;
                          if (avx2)
                              WaveRowsAvx2(local, columns, rows.begin(), rows.end());
                          else
                              WaveRowsBaseline(local, columns, rows.begin(), rows.end());
                      });
}
} // namespace

bool SubEffect_Wave_RenderByCUDA(std::uint8_t* dst, int dstStride, const std::uint8_t* src,
                                 int srcStride, int width, int height, int fieldMode,
                                 gpu::StreamHandle stream, const SWaveParams& params, bool cpu) {
    const auto d = FieldViewOf(dst, dstStride, width, height, fieldMode);
    const auto s = FieldViewOf(src, srcStride, width, height, fieldMode);
    SSubEffectWaveArgs args;
    args.pDst = reinterpret_cast<SYuva*>(d.base);
    args.dst_stridePer4 = d.pitchBytes / 4;
    args.width = d.width;
    args.height = d.height;
    args.params = params;
    args.tanGradient = std::tan(params.gradient);
    if (cpu) {
        args.texWave_src = TextureRefOf(
            nullptr, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
            gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
        if (CpuFastPathsEnabled())
            RunWaveCpu(args);
        else
            RunCpuRowsWith<KSubEffectWave, CpuYuvaLinear>(args);
        return true;
    }
    CTexture2D texWave_src(gpu::TextureFormat::kUnsigned8x4, gpu::TextureFilterMode::kLinear,
                           gpu::TextureReadMode::kNormalizedFloat);
    if (!texWave_src.Bind(s.base, s.width, s.height, s.pitchBytes)) {
        LogWrite("Bind @Wave NG", "E", __LINE__);
        return false;
    }
    args.texWave_src = TextureRefOf(
        &texWave_src, s.base, s.pitchBytes, s.width, s.height, gpu::TextureFormat::kUnsigned8x4,
        gpu::TextureFilterMode::kLinear, gpu::TextureReadMode::kNormalizedFloat);
    LaunchShared<KSubEffectWave>(kKernel_SubEffect_Wave, args, stream);
    if (!texWave_src.Unbind()) {
        LogWrite("Unbind @Wave NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CSubEffect_Wave::Cast(const CEffect* effect) {
    const auto* wave = dynamic_cast<const CEffectWave*>(effect);
    if (!wave || !wave->CloneEffect(&effect_)) {
        LogWrite("Cast @Wave NG", "E", __LINE__);
        return false;
    }
    return true;
}

SWaveParams CSubEffect_Wave::ParamsFor(const FrameParam& fp, int height) {
    SWaveParams params;
    params.amplitude = static_cast<float>(ByDivisor(effect_.amplitude.ValueAtField(fp), fp));
    params.waveLength = static_cast<float>(ByDivisor(effect_.waveLength.ValueAtField(fp), fp));
    params.phase = static_cast<float>(effect_.phase.ValueAtField(fp)) * 0.1f;
    params.gradient = effect_.gradient.ValueAtField(fp) * kPi / 180.f;
    params.gradientCenterY =
        effect_.gradientCenter.ValueAtField(fp) * static_cast<float>(height) * 0.01f;
    if (fp.interlaced) {
        // Field rows are two frame rows apart: the same slope is twice as steep in field rows.
        params.amplitude *= 0.5f;
        params.gradient = std::atan(2.f * std::tan(params.gradient));
        params.gradientCenterY *= 0.5f;
    }
    return params;
}

bool CSubEffect_Wave::RenderOneFrame(SImageBlock* dst, SImageBlock* const*, SImageBlock* src,
                                     CRenderResources*, const FrameParam& fp, bool cpu) {
    gpu::StreamHandle stream = nullptr;
    if (!cpu && !GetStreamK(&stream)) {
        LogWrite("GetStrmK @Wave:ROneFrm NG", "E", __LINE__);
        return false;
    }
    const SWaveParams params = ParamsFor(fp, dst->height);
    if (!SubEffect_Wave_RenderByCUDA(dst->data, dst->pitch, src->data, src->pitch, dst->width,
                                     dst->height, fp.fieldMode, stream, params, cpu)) {
        LogWrite("RByCuda @Wave:ROneFrm NG", "E", __LINE__);
        LogWrite5(SaturatingTrunc(params.amplitude), SaturatingTrunc(params.waveLength),
                  SaturatingTrunc(params.phase), SaturatingTrunc(params.gradient),
                  SaturatingTrunc(params.gradientCenterY), "params", "E", __LINE__);
        return false;
    }
    return true;
}
