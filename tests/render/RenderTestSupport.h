#pragma once
// End-to-end rendering through a plug-in module loaded by the host kit: the real
// VantorelMotionFX.hvp, or its test build (VantorelMotionFX_Test.hvp) that adds the software
// device, test operations and hooks into the module's own state.
#include "gpu/SimDevice.h"
#include "hostkit/Package.h"
#include "hostkit/PlugInLoader.h"
#include "hostkit/RenderInfo.h"
#include "hostkit/RenderJob.h"
#include "hostkit/VideoFrame.h"
#include "model/EffectCatalogue.h"
#include "model/VideoFilterParameter.h"

#include "tests/support/LogFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace rendertest {

// Each test runs in its own process; its log goes to a folder of its own.
class LogFolder : public testsupport::LogFolder {
public:
    LogFolder() : testsupport::LogFolder("render") {}
    // Index of the first message ending with text at or after from, or -1.
    int Find(const std::string& text, int from = 0) const {
        const auto all = Messages();
        for (int i = from; i < static_cast<int>(all.size()); ++i)
            if (all[i].size() >= text.size() &&
                all[i].compare(all[i].size() - text.size(), text.size(), text) == 0)
                return i;
        return -1;
    }
};

// The test build's exports.
struct TestHooks {
    int (*installSimDevice)(int) = nullptr;
    void (*injectFault)(int, int, int, int) = nullptr;
    int (*callCount)(int) = nullptr;
    long long (*deviceBytesInUse)() = nullptr;
    int (*isCpuMode)() = nullptr;
    int (*isGpuActive)() = nullptr;
    void (*switchToCpu)() = nullptr;
    void (*registerOperations)() = nullptr;
    int (*preparationCount)(void*) = nullptr;
    int (*renderCalls)() = nullptr;
    double (*lastDivisor)() = nullptr;
    int (*pBufId)(int) = nullptr;
    int (*setSafeColor)(IUnknown*, int) = nullptr;
    void (*setTextureRetirement)(int) = nullptr;

    int Calls(gpu::DeviceOp op) const { return callCount(static_cast<int>(op)); }
    // The next call of op fails with error.
    void FailNext(gpu::DeviceOp op, int error = gpu::kDeviceErrorMemoryAllocation) const {
        injectFault(static_cast<int>(op), Calls(op) + 1, error, 0);
    }
};

inline std::string BinDir() {
    const char* dir = std::getenv("VMFX_BIN_DIR");
    return dir ? dir : ".";
}

// One loaded plug-in module with its host.
class PlugIn {
public:
    enum class Build { kReal, kTest };

    explicit PlugIn(Build build) {
        path_ = BinDir() +
                (build == Build::kReal ? "/VantorelMotionFX.hvp" : "/VantorelMotionFX_Test.hvp");
        loaded_ = loader_.Load(path_);
        if (loaded_ && build == Build::kTest)
            BindHooks();
    }
    ~PlugIn() {
        if (handle_)
            dlclose(handle_);
    }

    bool Loaded() const { return loaded_; }
    const std::string& Error() const { return loader_.Error(); }
    hostkit::PlugInLoader& Loader() { return loader_; }
    const TestHooks& Hooks() const { return hooks_; }

    // A filter instance holding record.
    ComPtr<IHvxPlugInRenderer> Instance(const CVideoFilterParameter& record) {
        std::vector<std::uint8_t> bytes(record.GetPackedSize());
        if (!record.Pack(bytes.data(), bytes.size()))
            return {};
        auto package = hostkit::Package::FromBytes(bytes);
        auto made = loader_.CreateInstance(package.Get());
        return made.renderer;
    }

private:
    template <class F> void Bind(F*& slot, const char* name) {
        slot = reinterpret_cast<F*>(dlsym(handle_, name));
    }
    void BindHooks() {
        handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle_)
            return;
        Bind(hooks_.installSimDevice, "VmfxTestInstallSimDevice");
        Bind(hooks_.injectFault, "VmfxTestInjectFault");
        Bind(hooks_.callCount, "VmfxTestCallCount");
        Bind(hooks_.deviceBytesInUse, "VmfxTestDeviceBytesInUse");
        Bind(hooks_.isCpuMode, "VmfxTestIsCpuMode");
        Bind(hooks_.isGpuActive, "VmfxTestIsGpuActive");
        Bind(hooks_.switchToCpu, "VmfxTestSwitchToCpu");
        Bind(hooks_.registerOperations, "VmfxTestRegisterOperations");
        Bind(hooks_.preparationCount, "VmfxTestPreparationCount");
        Bind(hooks_.renderCalls, "VmfxTestRenderCalls");
        Bind(hooks_.lastDivisor, "VmfxTestLastDivisor");
        Bind(hooks_.pBufId, "VmfxTestPBufId");
        Bind(hooks_.setSafeColor, "VmfxTestSetSafeColor");
        Bind(hooks_.setTextureRetirement, "VmfxTestSetTextureRetirement");
    }

    std::string path_;
    hostkit::PlugInLoader loader_;
    bool loaded_ = false;
    void* handle_ = nullptr;
    TestHooks hooks_;
};

// A record of layers, the first drawn on top; each layer lists its effect identifiers.
inline CVideoFilterParameter MakeRecord(std::initializer_list<std::vector<int>> layers,
                                        std::uint32_t safeColor = 0) {
    CVideoFilterParameter record;
    record.safeColor = safeColor;
    for (const auto& ids : layers) {
        auto layer = std::make_unique<SLayer>();
        for (int id : ids)
            if (auto effect = CreateEffect(id))
                layer->effects.push_back(std::move(effect));
        record.layers.layers.push_back(std::move(layer));
    }
    return record;
}

// A frame with a picture over the whole byte range; alpha spans transparent to opaque
// through values that survive the A13 -> A8 -> A13 round trip.
inline ComPtr<hostkit::VideoFrame> PatternFrame(int width, int height, int seed = 0,
                                                bool withAlpha = true) {
    auto frame = hostkit::VideoFrame::Create(width, height, withAlpha);
    if (!frame)
        return frame;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = frame->YuyvRow(y);
        for (int x = 0; x < width / 2; ++x) {
            row[4 * x + 0] = static_cast<std::uint8_t>(x * 29 + y * 3 + seed);
            row[4 * x + 1] = static_cast<std::uint8_t>(x * 37 + y + seed);
            row[4 * x + 2] = static_cast<std::uint8_t>(x * 11 + y * 53 + seed);
            row[4 * x + 3] = static_cast<std::uint8_t>(x * 3 + y * 71 + seed);
        }
        if (withAlpha) {
            std::uint16_t* alpha = frame->AlphaRow(y);
            for (int x = 0; x < width; ++x) {
                const int a8 =
                    (x + y + seed) % 4 == 0 ? 0 : ((x * 37 + y * 11 + seed) % 4 == 1 ? 255 : 128);
                alpha[x] = static_cast<std::uint16_t>((a8 * 32897) >> 11);
            }
        }
    }
    return frame;
}

// Every byte of both planes' picture part.
inline std::vector<std::uint8_t> PictureBytes(hostkit::VideoFrame* frame) {
    std::vector<std::uint8_t> bytes;
    const int width = frame->GetWidth();
    for (int y = 0; y < frame->GetHeight(); ++y) {
        const std::uint8_t* row = frame->YuyvRow(y);
        bytes.insert(bytes.end(), row, row + (width / 2) * 4);
        if (frame->HasAlpha()) {
            const auto* alpha = reinterpret_cast<const std::uint8_t*>(frame->AlphaRow(y));
            bytes.insert(bytes.end(), alpha, alpha + width * 2);
        }
    }
    return bytes;
}

inline HvxRequestTag Tag(int frame) {
    return HvxRequestTag{frame, 7};
}

} // namespace rendertest
