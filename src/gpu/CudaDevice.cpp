/*
 * Implements DeviceApi on the CUDA runtime, and context handling on driver entry points looked up
 * at run time. DriverOpen loads the library and DriverFindEntry stores the entry points that the
 * other driver calls use. Each of those calls returns kDriverErrorNotInitialized until its lookup
 * has succeeded, so the order is open, find, then call. Runtime calls pass their status through
 * ToDeviceError into the engine's numbering. GetDeviceProperties on device 0 caches the texture
 * alignment that CreateTexture2D checks, and MakeRealDevice hands out a fresh instance with
 * nothing loaded.
 */
#include "gpu/CudaDevice.h"

#include "gpu/KernelInfo.h"

#include <cuda_runtime_api.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace gpu {
namespace {
// The engine speaks the older runtime's numbering; the current runtime renumbered some codes.
int ToDeviceError(cudaError_t error) {
    // Codes not listed pass through as their current runtime value; only the listed ones are
    // renumbered.
    switch (error) {
    case cudaSuccess:
        return kDeviceSuccess;
    case cudaErrorInvalidValue:
        return kDeviceErrorInvalidValue;
    case cudaErrorMemoryAllocation:
        return kDeviceErrorMemoryAllocation;
    case cudaErrorInitializationError:
        return kDeviceErrorInitialization;
    case cudaErrorLaunchFailure:
        return kDeviceErrorLaunchFailure;
    case cudaErrorInvalidConfiguration:
        return kDeviceErrorInvalidConfiguration;
    case cudaErrorInvalidDevice:
        return kDeviceErrorInvalidDevice;
    case cudaErrorInvalidPitchValue:
        return kDeviceErrorInvalidPitchValue;
    case cudaErrorInvalidTexture:
        return kDeviceErrorInvalidTexture;
    case cudaErrorInvalidMemcpyDirection:
        return kDeviceErrorInvalidMemcpyDirection;
    case cudaErrorInvalidResourceHandle:
        return kDeviceErrorInvalidResourceHandle;
    case cudaErrorNotReady:
        return kDeviceErrorNotReady;
    case cudaErrorInsufficientDriver:
        return kDeviceErrorInsufficientDriver;
    case cudaErrorNoDevice:
        return kDeviceErrorNoDevice;
    case cudaErrorUnknown:
        return kDeviceErrorUnknown;
    default:
        return static_cast<int>(error);
    }
}

// errno is cleared before each library call, so a nonzero value came from that call. ENOENT is
// returned when the call failed without setting errno, so a failure never reads as 0.
int SystemError() {
    return errno != 0 ? errno : ENOENT;
}
} // namespace

// Opening an already open library succeeds without reopening it.
int CudaDevice::DriverOpen() {
    errno = 0;
    if (driver_.IsOpen())
        return 0;
    return driver_.Open(kDriverLibrary) ? 0 : SystemError();
}

// Any name that is found returns 0, but only the six names below keep their pointer. Matching is
// exact, so a name without the _v2 suffix stores nothing.
int CudaDevice::DriverFindEntry(const char* name) {
    errno = 0;
    void* symbol = driver_.Symbol(name);
    if (!symbol)
        return SystemError();
    if (std::strcmp(name, "cuInit") == 0)
        init_ = reinterpret_cast<InitFn>(symbol);
    else if (std::strcmp(name, "cuDriverGetVersion") == 0)
        driverGetVersion_ = reinterpret_cast<DriverGetVersionFn>(symbol);
    else if (std::strcmp(name, "cuDeviceGet") == 0)
        deviceGet_ = reinterpret_cast<DeviceGetFn>(symbol);
    else if (std::strcmp(name, "cuCtxCreate_v2") == 0)
        ctxCreate_ = reinterpret_cast<CtxCreateFn>(symbol);
    else if (std::strcmp(name, "cuCtxPushCurrent_v2") == 0)
        ctxPush_ = reinterpret_cast<CtxPushFn>(symbol);
    else if (std::strcmp(name, "cuCtxPopCurrent_v2") == 0)
        ctxPop_ = reinterpret_cast<CtxPopFn>(symbol);
    return 0;
}

// Each driver wrapper returns kDriverErrorNotInitialized when its entry was never found, instead
// of calling through a null pointer.
int CudaDevice::DriverInit(unsigned flags) {
    return init_ ? init_(flags) : kDriverErrorNotInitialized;
}
int CudaDevice::DriverGetVersion(int* version) {
    return driverGetVersion_ ? driverGetVersion_(version) : kDriverErrorNotInitialized;
}
int CudaDevice::DeviceGet(DriverDevice* device, int ordinal) {
    return deviceGet_ ? deviceGet_(device, ordinal) : kDriverErrorNotInitialized;
}
int CudaDevice::CtxCreate(DriverContext* context, unsigned flags, DriverDevice device) {
    return ctxCreate_ ? ctxCreate_(context, flags, device) : kDriverErrorNotInitialized;
}
int CudaDevice::CtxPushCurrent(DriverContext context) {
    return ctxPush_ ? ctxPush_(context) : kDriverErrorNotInitialized;
}
int CudaDevice::CtxPopCurrent(DriverContext* context) {
    return ctxPop_ ? ctxPop_(context) : kDriverErrorNotInitialized;
}

int CudaDevice::GetDeviceCount(int* count) {
    return ToDeviceError(cudaGetDeviceCount(count));
}

int CudaDevice::GetDeviceProperties(DeviceProperties* properties, int device) {
    // The runtime's record grows between versions; keep it off the stack of render threads.
    auto raw = std::make_unique<cudaDeviceProp>();
    const int error = ToDeviceError(cudaGetDeviceProperties(raw.get(), device));
    if (error != kDeviceSuccess)
        return error;
    // The name is copied at the fixed field size and then terminated, so a long name is cut short
    // and still ends properly.
    std::memcpy(properties->name, raw->name, sizeof properties->name);
    properties->name[sizeof properties->name - 1] = '\0';
    properties->major = raw->major;
    properties->minor = raw->minor;
    properties->totalGlobalMem = raw->totalGlobalMem;
    properties->textureAlignment = raw->textureAlignment;
    properties->texturePitchAlignment = raw->texturePitchAlignment;
    properties->maxThreadsPerBlock = raw->maxThreadsPerBlock;
    // Only device 0 sets the alignment that CreateTexture2D checks. Until a successful query here
    // it stays 0 and that check is skipped.
    if (device == 0)
        textureAlignment_ = raw->textureAlignment;
    return kDeviceSuccess;
}

// The handle is written even when creation fails, so callers test the returned code first.
int CudaDevice::StreamCreate(StreamHandle* stream) {
    cudaStream_t created = nullptr;
    const int error = ToDeviceError(cudaStreamCreate(&created));
    *stream = created;
    return error;
}
int CudaDevice::StreamDestroy(StreamHandle stream) {
    return ToDeviceError(cudaStreamDestroy(static_cast<cudaStream_t>(stream)));
}
int CudaDevice::StreamSynchronize(StreamHandle stream) {
    return ToDeviceError(cudaStreamSynchronize(static_cast<cudaStream_t>(stream)));
}
int CudaDevice::StreamQuery(StreamHandle stream) {
    return ToDeviceError(cudaStreamQuery(static_cast<cudaStream_t>(stream)));
}
int CudaDevice::StreamWaitEvent(StreamHandle stream, EventHandle event) {
    return ToDeviceError(
        cudaStreamWaitEvent(static_cast<cudaStream_t>(stream), static_cast<cudaEvent_t>(event), 0));
}

int CudaDevice::EventCreate(EventHandle* event, unsigned flags) {
    cudaEvent_t created = nullptr;
    const int error = ToDeviceError(cudaEventCreateWithFlags(&created, flags));
    *event = created;
    return error;
}
int CudaDevice::EventDestroy(EventHandle event) {
    return ToDeviceError(cudaEventDestroy(static_cast<cudaEvent_t>(event)));
}
int CudaDevice::EventRecord(EventHandle event, StreamHandle stream) {
    return ToDeviceError(
        cudaEventRecord(static_cast<cudaEvent_t>(event), static_cast<cudaStream_t>(stream)));
}
int CudaDevice::EventSynchronize(EventHandle event) {
    return ToDeviceError(cudaEventSynchronize(static_cast<cudaEvent_t>(event)));
}

int CudaDevice::HostAlloc(void** pointer, std::size_t bytes, unsigned flags) {
    return ToDeviceError(cudaHostAlloc(pointer, bytes, flags));
}
int CudaDevice::FreeHost(void* pointer) {
    return ToDeviceError(cudaFreeHost(pointer));
}
int CudaDevice::MallocPitch(void** pointer, std::size_t* pitch, std::size_t widthBytes,
                            std::size_t height) {
    return ToDeviceError(cudaMallocPitch(pointer, pitch, widthBytes, height));
}
int CudaDevice::Free(void* pointer) {
    return ToDeviceError(cudaFree(pointer));
}
int CudaDevice::Memcpy2DAsync(void* dst, std::size_t dstPitch, const void* src,
                              std::size_t srcPitch, std::size_t widthBytes, std::size_t height,
                              MemcpyKind kind, StreamHandle stream) {
    // Any kind other than host-to-device is sent as device-to-host.
    const cudaMemcpyKind direction =
        kind == MemcpyKind::kHostToDevice ? cudaMemcpyHostToDevice : cudaMemcpyDeviceToHost;
    return ToDeviceError(cudaMemcpy2DAsync(dst, dstPitch, src, srcPitch, widthBytes, height,
                                           direction, static_cast<cudaStream_t>(stream)));
}

int CudaDevice::CreateTexture2D(TextureHandle* texture, const TextureDesc& desc,
                                std::size_t* offset) {
    *texture = 0;
    *offset = 0;
    // Texture objects cannot start off the alignment; report the offset the old binding gave.
    if (textureAlignment_ != 0) {
        *offset = reinterpret_cast<std::uintptr_t>(desc.base) % textureAlignment_;
        // Worked: with a 512-byte alignment and a base 256 bytes past a boundary, offset is 256
        // and the call succeeds with texture 0. Callers must therefore test the offset before
        // using the handle.
        if (*offset != 0)
            return kDeviceSuccess;
    }
    cudaResourceDesc resource{};
    resource.resType = cudaResourceTypePitch2D;
    resource.res.pitch2D.devPtr = const_cast<void*>(desc.base);
    resource.res.pitch2D.width = static_cast<std::size_t>(desc.width);
    resource.res.pitch2D.height = static_cast<std::size_t>(desc.height);
    resource.res.pitch2D.pitchInBytes = desc.pitchBytes;
    switch (desc.format) {
    case TextureFormat::kUnsigned8x4:
        resource.res.pitch2D.desc =
            cudaCreateChannelDesc(8, 8, 8, 8, cudaChannelFormatKindUnsigned);
        break;
    case TextureFormat::kUnsigned8x1:
        resource.res.pitch2D.desc =
            cudaCreateChannelDesc(8, 0, 0, 0, cudaChannelFormatKindUnsigned);
        break;
    case TextureFormat::kFloat32x1:
        resource.res.pitch2D.desc = cudaCreateChannelDesc(32, 0, 0, 0, cudaChannelFormatKindFloat);
        break;
    case TextureFormat::kFloat32x4:
        resource.res.pitch2D.desc =
            cudaCreateChannelDesc(32, 32, 32, 32, cudaChannelFormatKindFloat);
        break;
    }
    cudaTextureDesc sampling{};
    // The engine's address, filter and read modes are cast straight to the runtime enums, so their
    // values must match the runtime's. One address mode covers both axes.
    const auto address = static_cast<cudaTextureAddressMode>(desc.addressMode);
    sampling.addressMode[0] = address;
    sampling.addressMode[1] = address;
    sampling.filterMode = static_cast<cudaTextureFilterMode>(desc.filterMode);
    sampling.readMode = static_cast<cudaTextureReadMode>(desc.readMode);
    sampling.normalizedCoords = desc.normalizedCoords ? 1 : 0;
    cudaTextureObject_t object = 0;
    const int error =
        ToDeviceError(cudaCreateTextureObject(&object, &resource, &sampling, nullptr));
    *texture = object;
    return error;
}

int CudaDevice::DestroyTexture(TextureHandle texture) {
    return ToDeviceError(cudaDestroyTextureObject(static_cast<cudaTextureObject_t>(texture)));
}

int CudaDevice::LaunchKernel(const KernelInfo& kernel, Dim3 grid, Dim3 block, unsigned sharedBytes,
                             StreamHandle stream, const void* args) {
    // A kernel with no CUDA entry fails as a launch failure without reaching the runtime.
    const void* entry = kernel.cudaEntry ? kernel.cudaEntry() : nullptr;
    if (!entry)
        return kDeviceErrorLaunchFailure;
    // Every kernel takes its argument record as its one parameter.
    void* parameters[] = {const_cast<void*>(args)};
    return ToDeviceError(cudaLaunchKernel(entry, dim3(grid.x, grid.y, grid.z),
                                          dim3(block.x, block.y, block.z), parameters, sharedBytes,
                                          static_cast<cudaStream_t>(stream)));
}

// Each call gives a new device with no library open and no entry points found.
std::unique_ptr<DeviceApi> MakeRealDevice() {
    return std::make_unique<CudaDevice>();
}
} // namespace gpu
