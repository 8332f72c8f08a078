/*
 * Declares the DeviceApi implementation for a real GPU, which keeps the driver library named by
 * kDriverLibrary open in driver_ and holds six driver entry points as typed function pointers.
 * DriverOpen must succeed before DriverFindEntry can fill those pointers, and each driver call is
 * usable only once its pointer is set, since every pointer starts null. The runtime, memory,
 * texture and launch overrides have no matching members here.
 */
#pragma once
// The real GPU: driver entry points from "libcuda.so.1" (opened at run time, never linked),
// runtime calls from the toolkit's runtime library, kernels from the compiled GPU code.
#include "gpu/DeviceApi.h"
#include "platform/DynamicLibrary.h"

namespace gpu {

class CudaDevice final : public DeviceApi {
public:
    static constexpr const char* kDriverLibrary = "libcuda.so.1";

    int DriverOpen() override;
    int DriverFindEntry(const char* name) override;
    // These six driver calls match the six pointer members one for one, with the same argument
    // types; DriverDevice and DriverContext are the int and void* the pointer signatures spell
    // out.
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
    using InitFn = int (*)(unsigned);
    using DriverGetVersionFn = int (*)(int*);
    using DeviceGetFn = int (*)(int*, int);
    using CtxCreateFn = int (*)(void**, unsigned, int);
    using CtxPushFn = int (*)(void*);
    using CtxPopFn = int (*)(void**);

    // Keeps the driver library loaded for as long as the entry points below may be called, since
    // they are looked up in it.
    platform::DynamicLibrary driver_;
    // Each entry point stays null until DriverFindEntry finds its name in the opened library.
    InitFn init_ = nullptr;
    DriverGetVersionFn driverGetVersion_ = nullptr;
    DeviceGetFn deviceGet_ = nullptr;
    CtxCreateFn ctxCreate_ = nullptr;
    CtxPushFn ctxPush_ = nullptr;
    CtxPopFn ctxPop_ = nullptr;
    std::size_t textureAlignment_ = 0;
};

} // namespace gpu
