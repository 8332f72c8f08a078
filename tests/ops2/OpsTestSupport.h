#pragma once
// Shared by the Mask, Wave, Trail and Shine tests: YUVA images in memory, title-like random
// content, and one operation run on the CPU path or on the software device with its work images.
#include "tests/gpu/GpuTestSupport.h"

#include "effect/SubEffectInterface.h"
#include "effect/common/FrameParam.h"
#include "gpu/CudaContext.h"
#include "gpu/GpuBlocks.h"
#include "gpu/RenderResources.h"
#include "gpu/Texture2D.h"
#include "pixel/PixelFormats.h"

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace opstest {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<SYuva> pixels;

    Image() = default;
    Image(int w, int h, SYuva fill = TransparentYuva())
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    SYuva& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const SYuva& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline bool Same(SYuva p, SYuva q) {
    return p.y == q.y && p.u == q.u && p.v == q.v && p.a == q.a;
}
inline bool SameImage(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height)
        return false;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        if (!Same(a.pixels[i], b.pixels[i]))
            return false;
    return true;
}
// The largest difference of any byte of the two images.
inline int MaxByteDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const SYuva p = a.pixels[i], q = b.pixels[i];
        worst = std::max({worst, std::abs(p.y - q.y), std::abs(p.u - q.u), std::abs(p.v - q.v),
                          std::abs(p.a - q.a)});
    }
    return worst;
}

// A legal premultiplied pixel of colour (y, u, v) and alpha a.
inline SYuva Premultiplied(int y, int u, int v, int a) {
    const float k = a / 255.f;
    const SYuva p{static_cast<std::uint8_t>(16.f + (y - 16) * k + 0.5f),
                  static_cast<std::uint8_t>(128.f + (u - 128) * k + 0.5f),
                  static_cast<std::uint8_t>(128.f + (v - 128) * k + 0.5f),
                  static_cast<std::uint8_t>(a)};
    return ClampYUV_byAlpha(p, k);
}

// Title-like content: opaque and semi-transparent blocks ("letters") of random colours on a
// transparent background, with a sprinkling of random pixels.
inline Image RandomTitle(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Image image(width, height);
    const int blocks = 3 + (width * height) / 400;
    for (int b = 0; b < blocks; ++b) {
        const int x0 = byte(rng) % width, y0 = byte(rng) % height;
        const int w = 1 + byte(rng) % std::max(1, width / 4);
        const int h = 1 + byte(rng) % std::max(1, height / 4);
        const int a = b % 3 == 0 ? byte(rng) : 255;
        const int y = byte(rng), u = byte(rng), v = byte(rng);
        for (int yy = y0; yy < std::min(height, y0 + h); ++yy)
            for (int xx = x0; xx < std::min(width, x0 + w); ++xx)
                image.At(xx, yy) = Premultiplied(y, u, v, a);
    }
    for (int i = 0; i < width * height / 16; ++i)
        image.At(byte(rng) % width, byte(rng) % height) =
            Premultiplied(byte(rng), byte(rng), byte(rng), byte(rng));
    return image;
}

// The pass record of a render: progressive frames for FieldMode 2, interlaced (even field
// first) for 0 and 1.
inline FrameParam PassOf(int fieldMode, int frame = 0) {
    FrameParam fp;
    fp.frame = frame;
    fp.fieldMode = fieldMode;
    fp.interlaced = fieldMode == 2 ? 0 : 1;
    fp.videoType = fieldMode == 2 ? 2 : 0;
    fp.fps = 30;
    fp.aspect[0] = 1;
    fp.aspect[1] = 1;
    fp.divisor = 1.0;
    return fp;
}

// One operation's render on one path: the source goes into a block of the path, the
// destination and work images start as garbage, the destination comes back.
class Runner {
public:
    // With gpu the software device is installed and the GPU context made (once per process).
    explicit Runner(bool gpu) : gpu_(gpu) {
        if (gpu_) {
            gputest::InstallSim();
            EXPECT_TRUE(InitCudaCtx());
        }
    }

    // workCount work images are offered (the operation's own count unless told).
    bool Render(CSubEffectInterface& op, const Image& src, const FrameParam& fp, Image* out,
                int workCount = -1) {
        if (workCount < 0) {
            EXPECT_TRUE(op.GetWorkBufCount(&workCount));
        }
        const bool cpu = !gpu_;
        CGpuBlocks blocks;
        blocks.work.resize(static_cast<std::size_t>(workCount) + 2);
        for (SImageBlock& b : blocks.work) {
            EXPECT_TRUE(AlcGpuYUVA(b, src.width, src.height, cpu));
            for (int y = 0; y < src.height; ++y)
                std::memset(b.data + static_cast<std::size_t>(b.pitch) * y, 0xA7,
                            static_cast<std::size_t>(src.width) * 4);
        }
        SImageBlock& srcBlock = blocks.work[0];
        SImageBlock& dstBlock = blocks.work[1];
        for (int y = 0; y < src.height; ++y)
            std::memcpy(srcBlock.data + static_cast<std::size_t>(srcBlock.pitch) * y,
                        &src.pixels[static_cast<std::size_t>(y) * src.width],
                        static_cast<std::size_t>(src.width) * 4);
        SImageBlock* work[CSubEffectInterface::kMaxWorkBufs] = {};
        for (int i = 0; i < workCount && i < CSubEffectInterface::kMaxWorkBufs; ++i)
            work[i] = &blocks.work[static_cast<std::size_t>(i) + 2];
        CRenderResources resources;
        const bool ok = op.RenderOneFrame(&dstBlock, work, &srcBlock, &resources, fp, cpu);
        EXPECT_TRUE(StreamSyncAll(cpu));
        *out = Image(src.width, src.height);
        for (int y = 0; y < src.height; ++y)
            std::memcpy(&out->pixels[static_cast<std::size_t>(y) * src.width],
                        dstBlock.data + static_cast<std::size_t>(dstBlock.pitch) * y,
                        static_cast<std::size_t>(src.width) * 4);
        FreeBlks(blocks, kFreeBoth);
        return ok;
    }

private:
    bool gpu_;
};

// The first message at or after `from` that ends with `text` (numbers may stand in front).
inline std::vector<std::string>::const_iterator
FindEnding(const std::vector<std::string>& messages, std::vector<std::string>::const_iterator from,
           const std::string& text) {
    return std::find_if(from, messages.end(), [&](const std::string& m) {
        return m.size() >= text.size() && m.compare(m.size() - text.size(), text.size(), text) == 0;
    });
}
inline bool HasEnding(const gputest::LogFolder& log, const std::string& text) {
    const auto messages = log.Messages();
    return FindEnding(messages, messages.begin(), text) != messages.end();
}

// The rows of a field view of an image (the rows an operation on that FieldMode writes).
inline bool InView(int y, int fieldMode, int height) {
    return fieldMode == 2 || ((y % 2) == fieldMode && y / 2 < height / 2);
}

// An operation made fresh for each run from an effect whose parameters a test sets.
using Maker = std::function<std::unique_ptr<CSubEffectInterface>()>;

template <class Op, class Effect> Maker MakerOf(std::function<void(Effect&)> set) {
    return [set] {
        Effect effect;
        effect.SetUnsetToDefaults();
        set(effect);
        auto op = std::make_unique<Op>();
        EXPECT_TRUE(op->Cast(&effect));
        return std::unique_ptr<CSubEffectInterface>(std::move(op));
    };
}

struct Case {
    const char* name;
    Maker make;
};

} // namespace opstest
