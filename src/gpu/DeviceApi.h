#pragma once
// The driver and runtime calls the render engine makes on a GPU. The real device forwards them
// to the vendor's libraries; the software device (tests and benchmarks) implements them itself.
// Runtime results keep the numbers of the runtime the engine was written against (success 0,
// not ready 34); driver results keep the driver's own numbers (success 0).
#include <cstddef>
#include <cstdint>

namespace gpu {

enum DeviceError : int {
    kDeviceSuccess = 0,
    kDeviceErrorMemoryAllocation = 2,
    kDeviceErrorInitialization = 3,
    kDeviceErrorLaunchFailure = 4,
    kDeviceErrorInvalidConfiguration = 9,
    kDeviceErrorInvalidDevice = 10,
    kDeviceErrorInvalidValue = 11,
    kDeviceErrorInvalidPitchValue = 12,
    kDeviceErrorInvalidHostPointer = 16,
    kDeviceErrorInvalidDevicePointer = 17,
    kDeviceErrorInvalidTexture = 18,
    kDeviceErrorInvalidMemcpyDirection = 21,
    kDeviceErrorUnknown = 30,
    kDeviceErrorInvalidResourceHandle = 33,
    kDeviceErrorNotReady = 34,
    kDeviceErrorInsufficientDriver = 35,
    kDeviceErrorNoDevice = 38,
};

// Driver results used by the software device (the driver's numbering).
enum DriverError : int {
    kDriverSuccess = 0,
    kDriverErrorInvalidValue = 1,
    kDriverErrorNotInitialized = 3,
    kDriverErrorNoDevice = 100,
    kDriverErrorInvalidDevice = 101,
    kDriverErrorInvalidContext = 201,
};

using DriverDevice = int;
using DriverContext = void*;
using StreamHandle = void*;
using EventHandle = void*;
using TextureHandle = std::uint64_t;

struct Dim3 {
    unsigned x = 1;
    unsigned y = 1;
    unsigned z = 1;
};

struct DeviceProperties {
    char name[256] = {};
    int major = 0;
    int minor = 0;
    std::size_t totalGlobalMem = 0;
    std::size_t textureAlignment = 0;
    std::size_t texturePitchAlignment = 0;
    int maxThreadsPerBlock = 0;
};

// Copy directions, with the runtime's values.
enum class MemcpyKind : int { kHostToDevice = 1, kDeviceToHost = 2 };

// Texture attributes, with the runtime's values.
enum class TextureAddressMode : int { kWrap = 0, kClamp = 1, kMirror = 2, kBorder = 3 };
enum class TextureFilterMode : int { kPoint = 0, kLinear = 1 };
enum class TextureReadMode : int { kElementType = 0, kNormalizedFloat = 1 };
enum class TextureFormat : int { kUnsigned8x4, kUnsigned8x1, kFloat32x1, kFloat32x4 };

// A two-dimensional view of pitched device memory read through the texture unit.
struct TextureDesc {
    const void* base = nullptr;
    int width = 0;
    int height = 0;
    std::size_t pitchBytes = 0;
    TextureFormat format = TextureFormat::kUnsigned8x4;
    TextureAddressMode addressMode = TextureAddressMode::kClamp;
    TextureFilterMode filterMode = TextureFilterMode::kPoint;
    TextureReadMode readMode = TextureReadMode::kNormalizedFloat;
    bool normalizedCoords = false;
};

struct KernelInfo;

class DeviceApi {
public:
    virtual ~DeviceApi() = default;

    // Driver library, opened by name. Both return 0 or the system error.
    virtual int DriverOpen() = 0;
    virtual int DriverFindEntry(const char* name) = 0;

    // Driver calls (call only after their entry point was found).
    virtual int DriverInit(unsigned flags) = 0;
    virtual int DriverGetVersion(int* version) = 0;
    virtual int DeviceGet(DriverDevice* device, int ordinal) = 0;
    virtual int CtxCreate(DriverContext* context, unsigned flags, DriverDevice device) = 0;
    virtual int CtxPushCurrent(DriverContext context) = 0;
    virtual int CtxPopCurrent(DriverContext* context) = 0;

    // Runtime calls.
    virtual int GetDeviceCount(int* count) = 0;
    virtual int GetDeviceProperties(DeviceProperties* properties, int device) = 0;

    virtual int StreamCreate(StreamHandle* stream) = 0;
    virtual int StreamDestroy(StreamHandle stream) = 0;
    virtual int StreamSynchronize(StreamHandle stream) = 0;
    // kDeviceSuccess when everything queued has run, kDeviceErrorNotReady while work is pending.
    virtual int StreamQuery(StreamHandle stream) = 0;
    virtual int StreamWaitEvent(StreamHandle stream, EventHandle event) = 0;

    virtual int EventCreate(EventHandle* event, unsigned flags) = 0;
    virtual int EventDestroy(EventHandle event) = 0;
    virtual int EventRecord(EventHandle event, StreamHandle stream) = 0;
    virtual int EventSynchronize(EventHandle event) = 0;

    // Page-locked host memory.
    virtual int HostAlloc(void** pointer, std::size_t bytes, unsigned flags) = 0;
    virtual int FreeHost(void* pointer) = 0;
    // Pitched device memory; the device chooses the pitch.
    virtual int MallocPitch(void** pointer, std::size_t* pitch, std::size_t widthBytes,
                            std::size_t height) = 0;
    virtual int Free(void* pointer) = 0;
    virtual int Memcpy2DAsync(void* dst, std::size_t dstPitch, const void* src,
                              std::size_t srcPitch, std::size_t widthBytes, std::size_t height,
                              MemcpyKind kind, StreamHandle stream) = 0;

    // A texture object over `desc`; `offset` receives how far the texture's start lies before
    // desc.base (0 when the base meets the texture alignment).
    virtual int CreateTexture2D(TextureHandle* texture, const TextureDesc& desc,
                                std::size_t* offset) = 0;
    virtual int DestroyTexture(TextureHandle texture) = 0;

    // Queues one kernel; `args` points to the kernel's argument record of kernel.argsSize bytes.
    virtual int LaunchKernel(const KernelInfo& kernel, Dim3 grid, Dim3 block, unsigned sharedBytes,
                             StreamHandle stream, const void* args) = 0;
};

} // namespace gpu
