/*
 * Runs one box-blur pass, horizontal or vertical, over a YUVA-byte or single-float image, either
 * on the CPU with TBB or as a GPU kernel. The CPU horizontal pass runs BlurLine on whole lines in
 * parallel. The vertical pass keeps one running sum per column across 64-column strips, so rows
 * are read in order. The GPU path binds the source as a point-sampled texture, launches one thread
 * per line and unbinds it again. Both entry points build the line arguments alike and differ only
 * in pixel type, texture format and read mode.
 */
#include "effect/BlurPasses.h"

#include "effect/CpuBlurTextures.h"
#include "effect/CpuYuvaTextures.h"
#include "effect/KernelInfoDef.h"
#include "effect/SubEffectRunners.h"
#include "effect/SubEffect_BlurAverage_Pixel.h"
#include "gpu/Streams.h"
#include "log/Log.h"

#include <algorithm>

// Four kernels, one vertical and one horizontal per pixel type, each paired with the traits type
// that RunOnDevice and LaunchLines take as K.
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_BlurAverage_y_radiusIndependent,
                        kernel_SubEffect_BlurAverage_y_radiusIndependent, KSubEffectBlurAverageY)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_BlurAverage_x_radiusIndependent,
                        kernel_SubEffect_BlurAverage_x_radiusIndependent, KSubEffectBlurAverageX)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_BlurAverage_y_float1,
                        kernel_SubEffect_BlurAverage_y_float1, KSubEffectBlurAverageYFloat1)
VMFX_DEFINE_KERNEL_INFO(kKernel_SubEffect_BlurAverage_x_float1,
                        kernel_SubEffect_BlurAverage_x_float1, KSubEffectBlurAverageXFloat1)

namespace {
// Lines of a pass on the CPU: each iteration runs whole lines.
template <class Line> void RunCpuLines(const typename Line::Args& args) {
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
    constexpr int kStrip = 64;
    const int width = Line::LineCount(args);
    const int n = Line::LineLength(args);
    if (n <= 0 || width <= 0)
        return;
    // A negative radius blurs as radius 0, which is a copy scaled by BlurWeight(0).
    const int r = args.radius > 0 ? args.radius : 0;
    const float inv = BlurWeight(r);
    tbb::parallel_for(
        tbb::blocked_range<int>(0, (width + kStrip - 1) / kStrip), [&](const auto& strips) {
            const typename Line::Args local = args; // see RunCpuRowsWith
            // One running sum per column of the strip, reused for every strip this chunk takes.
            // The count trims the last strip: width 150 gives strips of 64, 64 and 22.
            typename Line::Value sum[kStrip];
            for (int strip = strips.begin(); strip != strips.end(); ++strip) {
                const int x0 = strip * kStrip;
                const int count = std::min(kStrip, width - x0);
                // Small radii build the first window by adding rows -r through r one at a time;
                // larger ones leave it to BlurFirstWindow.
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
                for (int c = 0; c < count; ++c)
                    Line::Write(local, x0 + c, 0, sum[c] * inv);
                // Each later row slides the window by adding the row r ahead and dropping the row
                // r + 1 behind. With n 4 and r 1, row 1 adds row 2 and drops the row BlurLineIndex
                // gives for -1. The offsets are formed in long long so that i + r cannot overflow
                // int for a huge radius.
                for (int i = 1; i < n; ++i) {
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

// One thread per line, 64-thread blocks.
template <class K>
bool LaunchLines(const gpu::KernelInfo& kernel, const typename K::Args& args,
                 gpu::StreamHandle stream) {
    int blocks = 0;
    // Fails only when no block count can be derived; a zero count launches nothing and still
    // reports success.
    if (!GetBlockCount_fromPixelCount(K::Width(args), static_cast<int>(kBlurBlockThreads), &blocks))
        return false;
    if (blocks > 0)
        gpu::LaunchKernel(kernel, gpu::Dim3{static_cast<unsigned>(blocks), 1, 1},
                          gpu::Dim3{kBlurBlockThreads, 1, 1}, stream, args);
    return true;
}

template <class Args, class K>
bool RunOnDevice(const gpu::KernelInfo& kernel, Args& args, const void* src, int srcStride,
                 gpu::TextureFormat format, gpu::TextureReadMode read, gpu::StreamHandle stream,
                 const SBlurPassMessages& messages) {
    CTexture2D texture(format, gpu::TextureFilterMode::kPoint, read);
    if (!texture.Bind(src, args.width, args.height, srcStride)) {
        LogWrite3(args.width, args.height, srcStride, messages.bind, "E", __LINE__);
        return false;
    }
    args.src = TextureRefOf(&texture, src, srcStride, args.width, args.height, format,
                            gpu::TextureFilterMode::kPoint, read);
    const bool launched = LaunchLines<K>(kernel, args, stream);
    // The texture is unbound whatever the launch gave, and a failed unbind turns the result into
    // false even after a launch.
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
    // The destination stride arrives in bytes and the arguments want 4-byte SYuva elements, so it
    // is divided by 4. The source view stays empty until the CPU or device path is chosen.
    SBlurYuvaLineArgs args{reinterpret_cast<SYuva*>(dst), dstStride / 4, width, height, radius, {}};
    if (cpu) {
        // On the CPU the view has no texture and reads the raw bytes point-sampled as normalised
        // floats, the same format and read mode the device texture uses. CPU passes always report
        // success.
        args.src =
            TextureRefOf(nullptr, src, srcStride, width, height, gpu::TextureFormat::kUnsigned8x4,
                         gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kNormalizedFloat);
        if (vertical)
            RunCpuColumnStrips<TBlurYuvaLine<CpuYuvaPoint, true>>(args);
        else
            RunCpuLines<TBlurYuvaLine<CpuYuvaPoint, false>>(args);
        return true;
    }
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
    // Strides arrive in bytes, and one float is 4 bytes.
    SBlurFloatLineArgs args{dst, dstStride / 4, width, height, radius, {}};
    if (cpu) {
        args.src =
            TextureRefOf(nullptr, src, srcStride, width, height, gpu::TextureFormat::kFloat32x1,
                         gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kElementType);
        if (vertical)
            RunCpuColumnStrips<TBlurFloatLine<CpuFloatPoint, true>>(args);
        else
            RunCpuLines<TBlurFloatLine<CpuFloatPoint, false>>(args);
        return true;
    }
    // The device path binds the floats with element-type reads, so values come back as stored
    // rather than normalised.
    if (vertical)
        return RunOnDevice<SBlurFloatLineArgs, KSubEffectBlurAverageYFloat1>(
            kKernel_SubEffect_BlurAverage_y_float1, args, src, srcStride,
            gpu::TextureFormat::kFloat32x1, gpu::TextureReadMode::kElementType, stream, messages);
    return RunOnDevice<SBlurFloatLineArgs, KSubEffectBlurAverageXFloat1>(
        kKernel_SubEffect_BlurAverage_x_float1, args, src, srcStride,
        gpu::TextureFormat::kFloat32x1, gpu::TextureReadMode::kElementType, stream, messages);
}
