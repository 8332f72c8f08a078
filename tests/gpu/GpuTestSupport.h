#pragma once
// Shared by the device-layer and image-operation tests: a per-process log folder, an editor
// frame in memory and the software device put in place through the seam.
#include "abi/IHvxVideoFrame.h"
#include "gpu/Device.h"
#include "gpu/SimDevice.h"

#include "tests/support/LogFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace gputest {

// Each test runs in its own process; its log goes to a folder of its own.
class LogFolder : public testsupport::LogFolder {
public:
    LogFolder() : testsupport::LogFolder("gpu") {}
    // True when some message is exactly this one.
    bool Has(const std::string& message) const {
        const auto all = Messages();
        return std::find(all.begin(), all.end(), message) != all.end();
    }
    // The device line written before the first report: "S.. V.. D.. CC..".
    std::string DeviceLine() const {
        for (const std::string& line : Lines())
            if (line.rfind("I 211 ", 0) == 0)
                return line.substr(6);
        return {};
    }
};

inline gpu::SimDevice* InstallSim(gpu::SimDevice::Config config = {}) {
    auto device = std::make_unique<gpu::SimDevice>(std::move(config));
    gpu::SimDevice* raw = device.get();
    EXPECT_TRUE(gpu::SetDeviceForTesting(std::move(device)));
    return raw;
}

// An editor frame in memory: YUYV and A13 planes with strides wider than their rows.
class FakeFrame final : public IHvxVideoFrame {
public:
    FakeFrame(int width, int height, bool withYuyv = true, bool withAlpha = true)
        : width_(width), height_(height), yuyvStride_(width * 2 + 36),
          alphaStride_(width * 2 + 20) {
        if (withYuyv)
            yuyv_.assign(static_cast<std::size_t>(yuyvStride_) * height, 0);
        if (withAlpha)
            alpha_.assign(static_cast<std::size_t>(alphaStride_ / 2) * height, 0);
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    std::int32_t GetYuyvStride() override { return yuyvStride_; }
    std::int32_t GetAlphaStride() override { return alphaStride_; }
    std::int32_t GetHeight() override { return height_; }
    std::int32_t GetWidth() override { return width_; }
    std::uint8_t* GetYuyvPlane() override { return yuyv_.empty() ? nullptr : yuyv_.data(); }
    std::uint16_t* GetAlphaPlane() override { return alpha_.empty() ? nullptr : alpha_.data(); }

    std::uint8_t* YuyvRow(int y) {
        return yuyv_.data() + static_cast<std::size_t>(yuyvStride_) * y;
    }
    std::uint16_t* AlphaRow(int y) {
        return alpha_.data() + static_cast<std::size_t>(alphaStride_ / 2) * y;
    }

private:
    int width_, height_, yuyvStride_, alphaStride_;
    std::vector<std::uint8_t> yuyv_;
    std::vector<std::uint16_t> alpha_;
};

} // namespace gputest
