#pragma once
// Shared by the tests of the move, motion blur, opacity, blur, rotate and resize operations: YUVA
// images in ordinary memory with a stride wider than their rows, random legal (premultiplied)
// content, the pass record, and device twins on the software GPU.
#include "tests/gpu/GpuTestSupport.h"

#include "effect/common/FrameParam.h"
#include "gpu/CudaContext.h"
#include "gpu/GpuBlocks.h"
#include "gpu/ImageBlock.h"
#include "pixel/FieldView.h"
#include "pixel/PixelFormats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ops1test {

inline bool Same(SYuva p, SYuva q) {
    return p.y == q.y && p.u == q.u && p.v == q.v && p.a == q.a;
}

inline SYuva RandomLegal(std::mt19937& random) {
    const std::uint8_t a = static_cast<std::uint8_t>(random() % 3 == 0 ? 255 : random());
    return ClampYUV_byAlpha(SYuva{static_cast<std::uint8_t>(random()),
                                  static_cast<std::uint8_t>(random()),
                                  static_cast<std::uint8_t>(random()), a},
                            a / 255.f);
}

// True when a logged message ends with text (numbers stand in front of a message).
inline bool HasMessage(const gputest::LogFolder& log, const std::string& text) {
    for (const std::string& m : log.Messages())
        if (m.size() >= text.size() && m.compare(m.size() - text.size(), text.size(), text) == 0)
            return true;
    return false;
}

// A YUVA image in ordinary memory (a CPU-path block).
class Image {
public:
    Image(int width, int height, int padding = 12)
        : pitch_(width * 4 + padding), bytes_(static_cast<std::size_t>(pitch_) * height, 0x77) {
        block_ = SImageBlock{1, bytes_.data(), pitch_, width, height};
    }
    SImageBlock* Block() { return &block_; }
    int Width() const { return block_.width; }
    int Height() const { return block_.height; }
    SYuva& At(int x, int y) {
        return reinterpret_cast<SYuva*>(bytes_.data() + static_cast<std::size_t>(pitch_) * y)[x];
    }
    SYuva At(int x, int y) const {
        return reinterpret_cast<const SYuva*>(bytes_.data() +
                                              static_cast<std::size_t>(pitch_) * y)[x];
    }
    void Fill(SYuva p) {
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                At(x, y) = p;
    }
    void FillRandom(std::mt19937& random) {
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                At(x, y) = RandomLegal(random);
    }
    bool SameAs(const Image& other) const {
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                if (!Same(At(x, y), other.At(x, y)))
                    return false;
        return true;
    }

private:
    int pitch_;
    std::vector<std::uint8_t> bytes_;
    SImageBlock block_;
};

// The pass record of a render: progressive unless a field is asked for.
inline FrameParam Pass(int fieldMode = kFieldModeFrame, int frame = 0, double divisor = 1.0) {
    FrameParam fp;
    fp.frame = frame;
    fp.fieldMode = fieldMode;
    fp.videoType = fieldMode == kFieldModeFrame ? 2 : 0;
    fp.interlaced = fieldMode == kFieldModeFrame ? 0 : 1;
    fp.fps = 30;
    fp.divisor = divisor;
    return fp;
}

// A device image on the software GPU (host-addressable) beside its CPU twin with the same bytes.
class Twin {
public:
    Twin(int width, int height) : host(width, height, 20) {
        EXPECT_TRUE(AlcGpuYUVA(device, width, height, false));
    }
    ~Twin() { gpu::Device().Free(device.data); }
    Twin(const Twin&) = delete;
    Twin& operator=(const Twin&) = delete;

    void FillRandom(std::mt19937& random) {
        host.FillRandom(random);
        CopyHostToDevice();
    }
    void Fill(SYuva p) {
        host.Fill(p);
        CopyHostToDevice();
    }
    void CopyHostToDevice() {
        for (int y = 0; y < device.height; ++y)
            std::memcpy(device.data + static_cast<std::size_t>(device.pitch) * y, &host.At(0, y),
                        static_cast<std::size_t>(device.width) * 4);
    }
    SYuva DeviceAt(int x, int y) const {
        return reinterpret_cast<const SYuva*>(device.data +
                                              static_cast<std::size_t>(device.pitch) * y)[x];
    }
    // Largest byte difference between the device image and its CPU twin; counts differing bytes.
    int MaxDifference(int* differing = nullptr) const {
        int worst = 0;
        for (int y = 0; y < device.height; ++y)
            for (int x = 0; x < device.width; ++x) {
                const SYuva d = DeviceAt(x, y);
                const SYuva h = host.At(x, y);
                const int diffs[4] = {std::abs(d.y - h.y), std::abs(d.u - h.u), std::abs(d.v - h.v),
                                      std::abs(d.a - h.a)};
                for (int k : diffs) {
                    worst = std::max(worst, k);
                    if (differing)
                        *differing += k != 0;
                }
            }
        return worst;
    }

    SImageBlock device;
    Image host;
};

// Software GPU in place, the context up and the kernel stream at hand.
class SimGpuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        gputest::InstallSim();
        ASSERT_TRUE(InitCudaCtx());
        ASSERT_TRUE(GetStreamK(&stream_));
    }
    void Sync() { ASSERT_TRUE(StreamSyncAll(false)); }

    gpu::StreamHandle stream_ = nullptr;
    gputest::LogFolder log_;
};

} // namespace ops1test
