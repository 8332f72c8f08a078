#pragma once
// How a device finds a kernel: the software device runs it block by block on the host, the real
// device launches the compiled entry point. The effect subsystem defines one KernelInfo per
// kernel (see effect/README.md).
#include "gpu/DeviceApi.h"

#include <cstddef>

namespace gpu {

// Runs every thread of one block of the grid.
using SimBlockFn = void (*)(const void* args, Dim3 gridDim, Dim3 blockDim, Dim3 blockIdx);
// The compiled entry point; null when the build has no GPU compiler.
using CudaEntryFn = const void* (*)();

struct KernelInfo {
    const char* name;
    std::size_t argsSize;
    SimBlockFn simBlock;
    CudaEntryFn cudaEntry;
};

} // namespace gpu
