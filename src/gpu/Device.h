#pragma once
// The process's GPU device. The real device is chosen at first use; tests and benchmarks put the
// software device in place through the seam before anything touches the GPU.
#include "gpu/DeviceApi.h"

#include <memory>

namespace gpu {

DeviceApi& Device();

// Test seam: `device` serves every later call. Refused (false) once the device was used.
bool SetDeviceForTesting(std::unique_ptr<DeviceApi> device);

// A refused launch is kept until the next flush or synchronisation of the kernel stream,
// which then reports it, so that an operation never carries on from work that did not run.
void NotePendingLaunchError(int result);
// The first refused launch since the last call, or kDeviceSuccess; clears it.
int TakePendingLaunchError();

// Queues `kernel` with `args` (its argument record) on `stream`; the launch result is returned
// for callers that want it (the image operations leave errors to the next synchronisation).
template <class Args>
int LaunchKernel(const KernelInfo& kernel, Dim3 grid, Dim3 block, StreamHandle stream,
                 const Args& args) {
    // An empty grid has no work; the device would refuse it as a bad configuration.
    if (grid.x == 0 || grid.y == 0 || grid.z == 0)
        return kDeviceSuccess;
    const int result = Device().LaunchKernel(kernel, grid, block, 0, stream, &args);
    if (result != kDeviceSuccess)
        NotePendingLaunchError(result);
    return result;
}

} // namespace gpu
