#pragma once
// The process-wide GPU context on device 0, its three streams and the one-way switch to CPU
// mode. Once any GPU step fails the process renders on the CPU for the rest of its life.
#include "gpu/DeviceApi.h"
#include "platform/CriticalSection.h"

#include <atomic>

class CPinnedBlocks;
class CRenderResources;
namespace gpu {
class IBufferPlan;
}

class CCudaContext {
public:
    static CCudaContext& Get();

    // Only ever change 0 -> 1; read without locks.
    std::atomic<int> cpuMode{0};
    std::atomic<int> contextValid{0};
    std::atomic<int> streamsValid{0};

    gpu::DriverDevice device = 0;
    gpu::DriverContext context = nullptr;
    gpu::StreamHandle streamK = nullptr;
    gpu::StreamHandle streamHtoD = nullptr;
    gpu::StreamHandle streamDtoH = nullptr;

    // 2 with SSE4.2, else 0.
    int simdLevel = 0;

    platform::CriticalSection initLock;
};

// True when the GPU path is ready. Idempotent; the first call loads the driver.
bool InitCudaCtx();
// Makes the context current on the calling thread; pop only after a successful push.
bool AutoPush();
bool AutoPop();
// Gives up the GPU for good ("CUDA=>CPU" unless already in CPU mode).
void SwitchToCpu();
bool IsGpuActive();
bool IsCpuMode();
int GetSimdLevel();

// Each logs "Stream... Not Valid" and fails without valid streams.
bool GetStreamK(gpu::StreamHandle* stream);
bool GetStreamHtoD(gpu::StreamHandle* stream);
bool GetStreamDtoH(gpu::StreamHandle* stream);
// Waits for the three streams (true at once on the CPU path).
bool StreamSyncAll(bool cpu);

// Transfer buffers: page-locked on the GPU path, ordinary memory on the CPU path.
bool AllocPinned(CPinnedBlocks& pinned, int width, int height, bool cpu);
// The render job's buffers for the GPU path; failure switches to CPU mode.
bool AllocMem(CRenderResources& resources, int width, int height, gpu::IBufferPlan& plan);
// The render job's buffers for the CPU path.
bool AllocMemNoCuda(CRenderResources& resources, int width, int height, gpu::IBufferPlan& plan);
// Releases by free mode (FreeMode); true when everything was released.
bool FreeAll(CRenderResources& resources, int mode);
