#include "effect/BlurPasses.h"

#include "effect/CpuBlurTextures.h"
#include "effect/CpuYuvaTextures.h"
#include "effect/KernelInfoDef.h"
#include "effect/SubEffectRunners.h"
#include "effect/SubEffect_BlurAverage_Pixel.h"
#include "gpu/Streams.h"
#include "log/Log.h"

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
                          for (int line = lines.begin(); line != lines.end(); ++line)
                              BlurLine<Line>(args, line);
                      });
}

// One thread per line, 64-thread blocks.
template <class K>
bool LaunchLines(const gpu::KernelInfo& kernel, const typename K::Args& args,
                 gpu::StreamHandle stream) {
    int blocks = 0;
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
    SBlurYuvaLineArgs args{reinterpret_cast<SYuva*>(dst), dstStride / 4, width, height, radius, {}};
    if (cpu) {
        args.src =
            TextureRefOf(nullptr, src, srcStride, width, height, gpu::TextureFormat::kUnsigned8x4,
                         gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kNormalizedFloat);
        if (vertical)
            RunCpuLines<TBlurYuvaLine<CpuYuvaPoint, true>>(args);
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
    SBlurFloatLineArgs args{dst, dstStride / 4, width, height, radius, {}};
    if (cpu) {
        args.src =
            TextureRefOf(nullptr, src, srcStride, width, height, gpu::TextureFormat::kFloat32x1,
                         gpu::TextureFilterMode::kPoint, gpu::TextureReadMode::kElementType);
        if (vertical)
            RunCpuLines<TBlurFloatLine<CpuFloatPoint, true>>(args);
        else
            RunCpuLines<TBlurFloatLine<CpuFloatPoint, false>>(args);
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
