// Hooks of the test build of the plug-in module: the tests load it through the host kit like the
// real one and reach the module's own process-wide state (device, CPU mode, operation table,
// render contexts) through these exports.
#include "TestOperations.h"

#include "gpu/CudaContext.h"
#include "gpu/Device.h"
#include "gpu/SimDevice.h"
#include "gpu/Texture2D.h"
#include "host/ClipAlphaRenderContext.h"
#include "host/VideoFilter.h"

#include <memory>

#define VMFX_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
gpu::SimDevice* simDevice = nullptr;
}

// Puts the software device in place; without a driver the process settles in CPU mode.
VMFX_TEST_EXPORT int VmfxTestInstallSimDevice(int driverPresent) {
    gpu::SimDevice::Config config;
    config.driverPresent = driverPresent != 0;
    auto device = std::make_unique<gpu::SimDevice>(config);
    gpu::SimDevice* raw = device.get();
    if (!gpu::SetDeviceForTesting(std::move(device)))
        return 0;
    simDevice = raw;
    return 1;
}

VMFX_TEST_EXPORT void VmfxTestInjectFault(int op, int nth, int error, int fromNthOn) {
    if (simDevice)
        simDevice->InjectFault(static_cast<gpu::DeviceOp>(op), nth, error, fromNthOn != 0);
}

VMFX_TEST_EXPORT int VmfxTestCallCount(int op) {
    return simDevice ? simDevice->CallCount(static_cast<gpu::DeviceOp>(op)) : -1;
}

VMFX_TEST_EXPORT long long VmfxTestDeviceBytesInUse() {
    return simDevice ? static_cast<long long>(simDevice->DeviceBytesInUse()) : -1;
}

// With 0, unbinding a texture destroys it at once, under the kernels that may still sample it.
VMFX_TEST_EXPORT void VmfxTestSetTextureRetirement(int retire) {
    gpu::SetTextureRetirementForTesting(retire != 0);
}

VMFX_TEST_EXPORT int VmfxTestIsCpuMode() {
    return IsCpuMode() ? 1 : 0;
}

VMFX_TEST_EXPORT int VmfxTestIsGpuActive() {
    return IsGpuActive() ? 1 : 0;
}

VMFX_TEST_EXPORT void VmfxTestSwitchToCpu() {
    SwitchToCpu();
}

VMFX_TEST_EXPORT void VmfxTestRegisterOperations() {
    rendertest::RegisterTestOperations();
}

VMFX_TEST_EXPORT int VmfxTestPreparationCount(void* context) {
    return context ? static_cast<CClipAlphaRenderContext*>(context)->preparationCount : -1;
}

VMFX_TEST_EXPORT int VmfxTestRenderCalls() {
    return rendertest::Record().renderCalls.load();
}

VMFX_TEST_EXPORT double VmfxTestLastDivisor() {
    return rendertest::Record().lastDivisor.load();
}

VMFX_TEST_EXPORT int VmfxTestPBufId(int claim) {
    return claim >= 0 && claim < 8 ? rendertest::Record().pBufIds[claim].load() : -1;
}

// Changes the instance's Safe Color as the settings window would, under the instance's lock.
VMFX_TEST_EXPORT int VmfxTestSetSafeColor(IUnknown* instance, int safeColor) {
    CVideoFilter* filter = CVideoFilter::FromInterface(instance);
    if (!filter)
        return 0;
    platform::CriticalSectionLock hold(filter->ParameterLock());
    filter->Parameter().safeColor = static_cast<std::uint32_t>(safeColor);
    return 1;
}
