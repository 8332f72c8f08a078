/*
 * Brings up and tears down the GPU path for the whole process. InitCudaCtx loads the driver and
 * creates a context on device 0. It then pushes that context and creates the three streams. Any
 * step that fails calls FallBackToCpu, and the shared CCudaContext flags only ever move from 0 to
 * 1, so later callers see CPU mode and stop at once. GPU work is bracketed by AutoPush and
 * AutoPop, the allocation routines fill a CRenderResources that FreeAll releases, and
 * StreamSyncAll drains the upload, kernel and download streams in that order.
 */
#include "gpu/CudaContext.h"

#include "gpu/BufferPlan.h"
#include "gpu/Device.h"
#include "gpu/RenderResources.h"
#include "gpu/Texture2D.h"
#include "log/Log.h"
#include "platform/CpuFeatures.h"

#include <climits>
#include <cstdlib>

namespace {
constexpr int kMissingDriver = 999;
// The kernels are built for this compute capability only (machine code, plus PTX that newer
// drivers compile for newer devices): an older device could not run any of them.
constexpr int kMinCapabilityMajor = VMFX_CUDA_MIN_CAPABILITY / 10;
constexpr int kMinCapabilityMinor = VMFX_CUDA_MIN_CAPABILITY % 10;
constexpr unsigned kMapHostMemory = 8;

// Initialisation, context push or pop and allocation give up the GPU with this text.
void FallBackToCpu(CCudaContext& ctx) {
    // Only the first switch writes a log entry; later failures find the flag already at 1.
    if (ctx.cpuMode.load() == 0)
        LogWrite("CUDA->CPU", "E", __LINE__);
    ctx.cpuMode.store(1);
}

// Tests the processor once per process under its own lock, even when InitCudaCtx and GetSimdLevel
// race. Both callers pass the singleton, so the level lands in the shared context.
void TestProcessorOnce(CCudaContext& ctx) {
    static platform::CriticalSection lock;
    static bool tested = false;
    platform::CriticalSectionLock hold(lock);
    if (tested)
        return;
    tested = true;
    const bool sse42 = platform::CpuSupportsSse42();
    ctx.simdLevel = sse42 ? 2 : 0;
    SetLogProcessorCode(sse42 ? 42 : -42);
}

// 0, 999 for a missing library or entry point, else the driver's error.
int LoadDriver(gpu::DeviceApi& device) {
    // The steps run in a fixed order: open the library, find and call the init entry, then check
    // the remaining entries. DriverFindEntry stores the pointers that later DeviceApi driver calls
    // go through, so those calls depend on their lookups here.
    int error = device.DriverOpen();
    if (error != 0) {
        LogWrite1(error, "LoadLibrary NG", "E", __LINE__);
        return kMissingDriver;
    }
    if ((error = device.DriverFindEntry("cuInit")) != 0) {
        LogWrite1(error, "GetProc NG", "E", __LINE__);
        return kMissingDriver;
    }
    int result = device.DriverInit(0);
    if (result != 0) {
        LogWrite1(result, "cuInit NG", "E", __LINE__);
        return result;
    }
    // Older drivers lack the version query; the log then keeps -1.
    if (device.DriverFindEntry("cuDriverGetVersion") == 0) {
        // The version query is optional, but once the entry is found, a failing call aborts the
        // load with its error.
        int version = -1;
        result = device.DriverGetVersion(&version);
        if (result != 0) {
            LogWrite1(result, "GetDriverVer NG", "E", __LINE__);
            return result;
        }
        SetLogDriverVersion(version);
    }
    if ((error = device.DriverFindEntry("cuDeviceGet")) != 0) {
        LogWrite1(error, "GetProc NG", "E", __LINE__);
        return kMissingDriver;
    }
    if ((error = device.DriverFindEntry("cuCtxCreate_v2")) != 0) {
        LogWrite1(error, "GetProc2 NG", "E", __LINE__);
        return kMissingDriver;
    }
    // The unsuffixed push and pop names are only checked to exist. DriverFindEntry keeps just the
    // _v2 pointers that AutoPush and AutoPop call through.
    for (const char* name : {"cuCtxPushCurrent", "cuCtxPopCurrent"}) {
        if ((error = device.DriverFindEntry(name)) != 0) {
            LogWrite1(error, "GetProc NG", "E", __LINE__);
            return kMissingDriver;
        }
    }
    for (const char* name : {"cuCtxPopCurrent_v2", "cuCtxPushCurrent_v2"}) {
        if ((error = device.DriverFindEntry(name)) != 0) {
            LogWrite1(error, "GetProc2 NG", "E", __LINE__);
            return kMissingDriver;
        }
    }
    return 0;
}

// Uses device 0 only. ctx receives the device and context only after every check and the creation
// succeed, so any failure leaves both at their initial values.
bool CheckDevice(CCudaContext& ctx, gpu::DeviceApi& device) {
    int count = 0;
    int result = device.GetDeviceCount(&count);
    if (result != 0) {
        LogWrite1(result, "GetDeviceCount NG", "E", __LINE__);
        return false;
    }
    SetLogDeviceCount(count);
    if (count <= 0) {
        LogWrite1(count, "No CUDA Device", "E", __LINE__);
        return false;
    }
    gpu::DeviceProperties properties;
    result = device.GetDeviceProperties(&properties, 0);
    if (result != 0) {
        LogWrite1(result, "GetDeviceProp NG", "E", __LINE__);
        return false;
    }
    SetLogCapability(properties.major, properties.minor);
    if (properties.major < kMinCapabilityMajor ||
        (properties.major == kMinCapabilityMajor && properties.minor < kMinCapabilityMinor)) {
        LogWrite1(properties.major, "Old Device", "E", __LINE__);
        return false;
    }
    gpu::DriverDevice handle = 0;
    result = device.DeviceGet(&handle, 0);
    if (result != 0) {
        LogWrite1(result, "DeviceGet NG", "E", __LINE__);
        return false;
    }
    gpu::DriverContext context = nullptr;
    result = device.CtxCreate(&context, kMapHostMemory, handle);
    if (result != 0) {
        LogWrite1(result, "CtxCreate NG", "E", __LINE__);
        return false;
    }
    ctx.device = handle;
    ctx.context = context;
    return true;
}

// Creates the kernel, upload and download streams in that order. A failure destroys the streams
// already made, and ctx receives the handles only when all three exist.
bool CreateStreams(CCudaContext& ctx, gpu::DeviceApi& device) {
    gpu::StreamHandle k = nullptr;
    gpu::StreamHandle htod = nullptr;
    gpu::StreamHandle dtoh = nullptr;
    int result = device.StreamCreate(&k);
    if (result != 0) {
        LogWrite1(result, "StreamCreateK NG", "E", __LINE__);
        return false;
    }
    result = device.StreamCreate(&htod);
    if (result != 0) {
        LogWrite1(result, "StreamCreateHtoD NG", "E", __LINE__);
        device.StreamDestroy(k);
        return false;
    }
    result = device.StreamCreate(&dtoh);
    if (result != 0) {
        LogWrite1(result, "StreamCreateDtoH NG", "E", __LINE__);
        device.StreamDestroy(k);
        device.StreamDestroy(htod);
        return false;
    }
    ctx.streamK = k;
    ctx.streamHtoD = htod;
    ctx.streamDtoH = dtoh;
    return true;
}

// Ordinary memory on the CPU path, page-locked memory on the GPU path; logs its own failure.
std::uint8_t* AllocTransferBuffer(long long bytes, bool cpu) {
    // On the CPU path the memory comes from aligned_alloc with 64-byte alignment, which needs a
    // size that is a multiple of 64. AllocPinned's pitches are multiples of 64, so pitch times
    // height is one too.
    if (cpu) {
        void* memory = nullptr;
        // A size outside 1..INT_MAX gets no memory. The log clamps the size to INT_MAX so it fits
        // the 32-bit field.
        if (bytes > 0 && bytes <= INT_MAX)
            memory = std::aligned_alloc(64, static_cast<std::size_t>(bytes));
        if (!memory)
            LogWrite1(static_cast<std::int32_t>(bytes > INT_MAX ? INT_MAX : bytes), "malloc NG",
                      "E", __LINE__);
        return static_cast<std::uint8_t*>(memory);
    }
    void* memory = nullptr;
    // Starting from the invalid-value code makes an out-of-range size fail like a rejected
    // allocation, with the same log line.
    int result = gpu::kDeviceErrorInvalidValue;
    if (bytes > 0 && bytes <= INT_MAX)
        result = gpu::Device().HostAlloc(&memory, static_cast<std::size_t>(bytes), 0);
    if (result != 0) {
        LogWrite2(result, static_cast<std::int32_t>(bytes > INT_MAX ? INT_MAX : bytes),
                  "CUDA Host Alloc NG", "E", __LINE__);
        return nullptr;
    }
    return static_cast<std::uint8_t*>(memory);
}

// Rounds up to the next multiple of 64: 100 gives 128, 128 stays 128, 0 stays 0.
long long RoundUp64(long long value) {
    return (value + 63) / 64 * 64;
}
} // namespace

CCudaContext& CCudaContext::Get() {
    static CCudaContext instance;
    return instance;
}

bool InitCudaCtx() {
    CCudaContext& ctx = CCudaContext::Get();
    // The lock serialises first-time setup; the atomics let the other functions read state without
    // it.
    platform::CriticalSectionLock hold(ctx.initLock);
    TestProcessorOnce(ctx);
    // CPU mode is final, so an attempt that failed earlier is never retried.
    if (ctx.cpuMode.load() != 0)
        return false;
    if (ctx.contextValid.load() != 0)
        return true;

    gpu::DeviceApi& device = gpu::Device();
    if (LoadDriver(device) != 0 || !CheckDevice(ctx, device)) {
        FallBackToCpu(ctx);
        return false;
    }
    // This flag is set before the push because AutoPush refuses while contextValid is 0, and the
    // streams must be created with the context current.
    ctx.contextValid.store(1);
    if (!AutoPush())
        return false; // the push has switched to CPU mode
    if (!CreateStreams(ctx, device)) {
        FallBackToCpu(ctx);
        // The push succeeded, so this pop keeps push and pop paired on the failure path as well.
        AutoPop();
        return false;
    }
    ctx.streamsValid.store(1);
    if (!AutoPop())
        LogWrite("AutoPop NG", "E", __LINE__);
    return true;
}

// Returns false without a context. A driver failure switches the process to CPU mode, so callers
// need only test the result.
bool AutoPush() {
    CCudaContext& ctx = CCudaContext::Get();
    if (ctx.contextValid.load() == 0)
        return false;
    const int result = gpu::Device().CtxPushCurrent(ctx.context);
    if (result != 0) {
        LogWrite1(result, "PushCtx NG", "E", __LINE__);
        FallBackToCpu(ctx);
        return false;
    }
    return true;
}

// The popped handle is discarded. A driver failure switches to CPU mode, as a failed push does.
bool AutoPop() {
    CCudaContext& ctx = CCudaContext::Get();
    if (ctx.contextValid.load() == 0) {
        LogWrite("CtxNotValid Pop", "E", __LINE__);
        return false;
    }
    gpu::DriverContext popped = nullptr;
    const int result = gpu::Device().CtxPopCurrent(&popped);
    if (result != 0) {
        LogWrite1(result, "PopCtx NG", "E", __LINE__);
        FallBackToCpu(ctx);
        return false;
    }
    return true;
}

// The same one-way switch as FallBackToCpu, told apart in the log by its text.
void SwitchToCpu() {
    CCudaContext& ctx = CCudaContext::Get();
    if (ctx.cpuMode.load() == 0)
        LogWrite("CUDA=>CPU", "E", __LINE__);
    ctx.cpuMode.store(1);
}

bool IsCpuMode() {
    return CCudaContext::Get().cpuMode.load() != 0;
}

bool IsGpuActive() {
    const CCudaContext& ctx = CCudaContext::Get();
    return ctx.cpuMode.load() == 0 && ctx.contextValid.load() != 0 && ctx.streamsValid.load() != 0;
}

// Runs the processor test on first use, so the level is set even before InitCudaCtx.
int GetSimdLevel() {
    CCudaContext& ctx = CCudaContext::Get();
    TestProcessorOnce(ctx);
    return ctx.simdLevel;
}

bool GetStreamK(gpu::StreamHandle* stream) {
    const CCudaContext& ctx = CCudaContext::Get();
    if (ctx.streamsValid.load() == 0) {
        LogWrite("StreamK Not Valid", "E", __LINE__);
        return false;
    }
    *stream = ctx.streamK;
    return true;
}

bool GetStreamHtoD(gpu::StreamHandle* stream) {
    const CCudaContext& ctx = CCudaContext::Get();
    if (ctx.streamsValid.load() == 0) {
        LogWrite("StreamHtoD Not Valid", "E", __LINE__);
        return false;
    }
    *stream = ctx.streamHtoD;
    return true;
}

bool GetStreamDtoH(gpu::StreamHandle* stream) {
    const CCudaContext& ctx = CCudaContext::Get();
    if (ctx.streamsValid.load() == 0) {
        LogWrite("StreamDtoH Not Valid", "E", __LINE__);
        return false;
    }
    *stream = ctx.streamDtoH;
    return true;
}

// Waits for uploads, then kernels, then downloads, stopping at the first failure. The CPU path has
// nothing queued.
bool StreamSyncAll(bool cpu) {
    if (cpu)
        return true;
    const CCudaContext& ctx = CCudaContext::Get();
    if (ctx.streamsValid.load() == 0) {
        LogWrite("StreamHtoD Not Valid", "E", __LINE__);
        return false;
    }
    gpu::DeviceApi& device = gpu::Device();
    int result = device.StreamSynchronize(ctx.streamHtoD);
    if (result != 0) {
        LogWrite1(result, "StreamSyncHtoD NG", "E", __LINE__);
        return false;
    }
    result = device.StreamSynchronize(ctx.streamK);
    // A pending launch error is reported only when the kernel stream's own wait succeeded, so a
    // sync error is the one that gets logged.
    if (const int launch = gpu::TakePendingLaunchError(); result == 0 && launch != 0)
        result = launch;
    if (result != 0) {
        LogWrite1(result, "StreamSyncK NG", "E", __LINE__);
        return false;
    }
    result = device.StreamSynchronize(ctx.streamDtoH);
    if (result != 0) {
        LogWrite1(result, "StreamSyncDtoH NG", "E", __LINE__);
        return false;
    }
    // Nothing queued can sample the unbound textures any more.
    result = gpu::DestroyRetiredTextures();
    if (result != 0) {
        LogWrite1(result, "DestroyTex @StreamSyncAll NG", "E", __LINE__);
        return false;
    }
    return true;
}

// Worked: width 1000 gives a YUYV pitch of 2000, rounded to 2048, and an A8 pitch of 1024. Width
// 1920 is a multiple of 32, so its YUYV pitch stays at 3840, already a multiple of 64.
// inOrdinaryMemory records which allocator supplied the buffers.
bool AllocPinned(CPinnedBlocks& pinned, int width, int height, bool cpu) {
    // A set allocated before is released first rather than leaked.
    if (!pinned.IsEmpty())
        pinned.FreeBlocks(kFreeBoth);
    pinned.width = width;
    pinned.height = height;
    pinned.inOrdinaryMemory = cpu ? 1 : 0;

    long long yuyvPitch = static_cast<long long>(width) * 2;
    if (width % 32 != 0)
        yuyvPitch = RoundUp64(yuyvPitch);
    pinned.yuyv = AllocTransferBuffer(yuyvPitch * height, cpu);
    if (!pinned.yuyv) {
        LogWrite("AllocPinned YUYV NG", "E", __LINE__);
        return false;
    }
    pinned.yuyvPitch = static_cast<int>(yuyvPitch);

    const long long a8Pitch = RoundUp64(width);
    pinned.a8 = AllocTransferBuffer(a8Pitch * height, cpu);
    // A failed A8 allocation leaves the YUYV buffer in place; the callers' FreeAll releases it.
    if (!pinned.a8) {
        LogWrite("AllocPinned A8 NG", "E", __LINE__);
        return false;
    }
    pinned.a8Pitch = static_cast<int>(a8Pitch);
    return true;
}

// Allocates the GPU-path set with the context current: transfer buffers first, then blocks sized
// by the plan. On any failure it releases both kinds, switches to CPU mode and still pops its
// push.
bool AllocMem(CRenderResources& resources, int width, int height, gpu::IBufferPlan& plan) {
    CCudaContext& ctx = CCudaContext::Get();
    if (!AutoPush()) {
        LogWrite("AutoPush NG", "E", __LINE__);
        // A failed push without a context does not switch modes by itself, so the switch is made
        // here.
        FallBackToCpu(ctx);
        return false;
    }
    bool ok = true;
    if (!AllocPinned(resources.pinned, width, height, false)) {
        LogWrite("AllocPinned NG", "E", __LINE__);
        ok = false;
    } else if (!AlcBlks(resources.blocks, width, height, plan, false)) {
        LogWrite("AllocGPU NG", "E", __LINE__);
        ok = false;
    }
    if (ok) {
        resources.gpuAllocated = 1;
        AutoPop();
        return true;
    }
    FreeAll(resources, kFreeBoth);
    FallBackToCpu(ctx);
    AutoPop();
    return false;
}

// Releases the device blocks first, then keeps an existing CPU-path set unchanged, so repeat calls
// allocate only once. The context is pushed only when one exists and is popped only if that push
// succeeded.
bool AllocMemNoCuda(CRenderResources& resources, int width, int height, gpu::IBufferPlan& plan) {
    CCudaContext& ctx = CCudaContext::Get();
    FreeAll(resources, kFreeDeviceOnly);
    if (resources.cpuAllocated != 0)
        return true;
    const bool pushed = ctx.contextValid.load() != 0 && AutoPush();
    bool ok = true;
    if (!AllocPinned(resources.pinned, width, height, true)) {
        LogWrite("AllocPinned NG", "E", __LINE__);
        ok = false;
    } else if (!AlcBlks(resources.blocks, width, height, plan, true)) {
        LogWrite("AllocGPU NG", "E", __LINE__);
        ok = false;
    }
    if (ok) {
        resources.cpuAllocated = 1;
    } else {
        FreeAll(resources, kFreeBoth);
        FallBackToCpu(ctx);
        LogWrite("AllocMem NoCuda NG", "E", __LINE__);
    }
    if (pushed)
        AutoPop();
    return ok;
}

// Clears gpuAllocated in every mode, but clears cpuAllocated only when ordinary memory is released
// too. Events are freed except in ordinary-only mode. Any failed release switches to CPU mode. The
// pop follows only this call's own successful push, so FreeAll also runs without a context.
bool FreeAll(CRenderResources& resources, int mode) {
    const bool pushed = AutoPush();
    resources.gpuAllocated = 0;
    if (mode != kFreeDeviceOnly)
        resources.cpuAllocated = 0;
    bool ok = true;
    if (!resources.pinned.FreeBlocks(mode)) {
        LogWrite("FreeYuyvA8Pinned NG", "E", __LINE__);
        ok = false;
    }
    if (!FreeBlks(resources.blocks, mode)) {
        LogWrite("FreeGPU NG", "E", __LINE__);
        ok = false;
    }
    if (mode != kFreeOrdinaryOnly && !resources.events.EventsFree())
        ok = false;
    if (!ok)
        SwitchToCpu();
    if (pushed)
        AutoPop();
    return ok;
}

CRenderResources::~CRenderResources() {
    FreeAll(*this, kFreeBoth);
}
