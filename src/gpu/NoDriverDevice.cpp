// Built without a GPU compiler: the device cannot load a driver, so the process settles in CPU
// mode at its first render job. Nothing else is ever called.
#include "gpu/DeviceApi.h"

#include <cerrno>
#include <memory>

namespace gpu {
namespace {
class NoDriverDevice final : public DeviceApi {
public:
    // ENOENT is an errno value, the same result the software device gives when it is set up
    // without a driver.
    int DriverOpen() override { return ENOENT; }
    int DriverFindEntry(const char*) override { return ENOENT; }
    // Driver calls report not-initialized, and the device calls below report no device.
    int DriverInit(unsigned) override { return kDriverErrorNotInitialized; }
    int DriverGetVersion(int*) override { return kDriverErrorNotInitialized; }
    int DeviceGet(DriverDevice*, int) override { return kDriverErrorNotInitialized; }
    int CtxCreate(DriverContext*, unsigned, DriverDevice) override {
        return kDriverErrorNotInitialized;
    }
    int CtxPushCurrent(DriverContext) override { return kDriverErrorNotInitialized; }
    int CtxPopCurrent(DriverContext*) override { return kDriverErrorNotInitialized; }
    // The count is written as zero even though the call fails, so a caller that reads only the
    // count also sees no device.
    int GetDeviceCount(int* count) override {
        if (count)
            *count = 0;
        return kDeviceErrorNoDevice;
    }
    int GetDeviceProperties(DeviceProperties*, int) override { return kDeviceErrorNoDevice; }
    int StreamCreate(StreamHandle*) override { return kDeviceErrorNoDevice; }
    int StreamDestroy(StreamHandle) override { return kDeviceErrorNoDevice; }
    int StreamSynchronize(StreamHandle) override { return kDeviceErrorNoDevice; }
    int StreamQuery(StreamHandle) override { return kDeviceErrorNoDevice; }
    int StreamWaitEvent(StreamHandle, EventHandle) override { return kDeviceErrorNoDevice; }
    int EventCreate(EventHandle*, unsigned) override { return kDeviceErrorNoDevice; }
    int EventDestroy(EventHandle) override { return kDeviceErrorNoDevice; }
    int EventRecord(EventHandle, StreamHandle) override { return kDeviceErrorNoDevice; }
    int EventSynchronize(EventHandle) override { return kDeviceErrorNoDevice; }
    int HostAlloc(void**, std::size_t, unsigned) override { return kDeviceErrorNoDevice; }
    int FreeHost(void*) override { return kDeviceErrorNoDevice; }
    int MallocPitch(void**, std::size_t*, std::size_t, std::size_t) override {
        return kDeviceErrorNoDevice;
    }
    int Free(void*) override { return kDeviceErrorNoDevice; }
    int Memcpy2DAsync(void*, std::size_t, const void*, std::size_t, std::size_t, std::size_t,
                      MemcpyKind, StreamHandle) override {
        return kDeviceErrorNoDevice;
    }
    int CreateTexture2D(TextureHandle*, const TextureDesc&, std::size_t*) override {
        return kDeviceErrorNoDevice;
    }
    int DestroyTexture(TextureHandle) override { return kDeviceErrorNoDevice; }
    // The kernel's simBlock is never run here; every launch fails.
    int LaunchKernel(const KernelInfo&, Dim3, Dim3, unsigned, StreamHandle, const void*) override {
        return kDeviceErrorNoDevice;
    }
};
} // namespace

// Each call makes a new device owned by the caller.
std::unique_ptr<DeviceApi> MakeRealDevice() {
    return std::make_unique<NoDriverDevice>();
}
} // namespace gpu
