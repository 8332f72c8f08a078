#pragma once
// A software GPU for machines without one (tests and benchmarks; installed through the seam in
// gpu/Device.h). Device memory is its own (pitch aligned to 512 bytes), page-locked host memory
// is tracked, each stream is an in-order queue run by its own worker thread, events order work
// across streams, and kernels run over their full grid and block geometry, so a wrong grid shows
// as missing pixels. Textures fetch by the hardware's rules (gpu/SimTexture.h).
//
// The device count, compute capability and driver are configurable, and any operation can be
// made to fail on its Nth call (or on every call from the Nth on).
//
// It is at least as strict as a real device: a texture object is invalid the moment it is
// destroyed, and a queued copy or kernel whose texture was destroyed, or whose device or
// page-locked memory was freed, before or while it ran fails its stream. A failed stream runs
// nothing more and reports the error at every synchronisation and query, through the events
// recorded on it, and to the streams that wait for those events.
#include "gpu/DeviceApi.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace gpu {

enum class DeviceOp : int {
    kDriverOpen,
    kDriverFindEntry,
    kDriverInit,
    kDriverGetVersion,
    kDeviceGet,
    kCtxCreate,
    kCtxPushCurrent,
    kCtxPopCurrent,
    kGetDeviceCount,
    kGetDeviceProperties,
    kStreamCreate,
    kStreamDestroy,
    kStreamSynchronize,
    kStreamQuery,
    kStreamWaitEvent,
    kEventCreate,
    kEventDestroy,
    kEventRecord,
    kEventSynchronize,
    kHostAlloc,
    kFreeHost,
    kMallocPitch,
    kFree,
    kMemcpy2DAsync,
    kCreateTexture2D,
    kDestroyTexture,
    kLaunchKernel,
    kCount
};

class SimDevice final : public DeviceApi {
public:
    static constexpr std::size_t kPitchAlignment = 512;
    static constexpr std::size_t kTextureAlignment = 512;
    static constexpr std::size_t kTexturePitchAlignment = 32;

    struct Config {
        bool driverPresent = true;
        // Driver entry points this driver lacks ("cuDriverGetVersion", ...).
        std::vector<std::string> missingEntries;
        int driverVersion = 13000;
        int deviceCount = 1;
        int major = 7;
        int minor = 5;
        std::size_t memoryBytes = std::size_t{1} << 30;
    };

    SimDevice();
    explicit SimDevice(Config config);
    ~SimDevice() override;
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // The nth call (counted from 1) of `op` returns `error` without doing anything; with
    // `fromNthOn` every later call fails as well. For kDriverOpen and kDriverFindEntry the error
    // is the system error reported.
    void InjectFault(DeviceOp op, int nth, int error, bool fromNthOn = false);
    void ClearFaults();

    int CallCount(DeviceOp op) const;
    int TotalCalls() const;
    std::size_t DeviceBytesInUse() const;
    std::size_t HostBytesInUse() const;
    int LiveStreams() const;
    int LiveEvents() const;
    // The creation flags of every live event.
    std::vector<unsigned> LiveEventFlags() const;
    int LiveTextures() const;
    // Launches that ran and the threads they ran (for geometry checks).
    long long ThreadsRun() const;
    // Waits until every stream is idle.
    void WaitIdle();

    int DriverOpen() override;
    int DriverFindEntry(const char* name) override;
    int DriverInit(unsigned flags) override;
    int DriverGetVersion(int* version) override;
    int DeviceGet(DriverDevice* device, int ordinal) override;
    int CtxCreate(DriverContext* context, unsigned flags, DriverDevice device) override;
    int CtxPushCurrent(DriverContext context) override;
    int CtxPopCurrent(DriverContext* context) override;

    int GetDeviceCount(int* count) override;
    int GetDeviceProperties(DeviceProperties* properties, int device) override;

    int StreamCreate(StreamHandle* stream) override;
    int StreamDestroy(StreamHandle stream) override;
    int StreamSynchronize(StreamHandle stream) override;
    int StreamQuery(StreamHandle stream) override;
    int StreamWaitEvent(StreamHandle stream, EventHandle event) override;

    int EventCreate(EventHandle* event, unsigned flags) override;
    int EventDestroy(EventHandle event) override;
    int EventRecord(EventHandle event, StreamHandle stream) override;
    int EventSynchronize(EventHandle event) override;

    int HostAlloc(void** pointer, std::size_t bytes, unsigned flags) override;
    int FreeHost(void* pointer) override;
    int MallocPitch(void** pointer, std::size_t* pitch, std::size_t widthBytes,
                    std::size_t height) override;
    int Free(void* pointer) override;
    int Memcpy2DAsync(void* dst, std::size_t dstPitch, const void* src, std::size_t srcPitch,
                      std::size_t widthBytes, std::size_t height, MemcpyKind kind,
                      StreamHandle stream) override;

    int CreateTexture2D(TextureHandle* texture, const TextureDesc& desc,
                        std::size_t* offset) override;
    int DestroyTexture(TextureHandle texture) override;

    int LaunchKernel(const KernelInfo& kernel, Dim3 grid, Dim3 block, unsigned sharedBytes,
                     StreamHandle stream, const void* args) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gpu
