/*
 * Keeps the process's single device in a function-local static slot and hands it out through
 * Device(). The slot is filled by whichever comes first: the first Device() call, or
 * SetDeviceForTesting. It also keeps the first refused kernel launch until TakePendingLaunchError
 * takes it.
 */
#include "gpu/Device.h"

#include <atomic>
#include <mutex>

namespace gpu {
// The real device of this build (CudaDevice.cpp, or NoDriverDevice.cpp without a GPU compiler).
std::unique_ptr<DeviceApi> MakeRealDevice();

namespace {
struct DeviceSlot {
    std::mutex lock;
    std::unique_ptr<DeviceApi> device;
    std::atomic<DeviceApi*> current{nullptr};
};

std::atomic<int> pendingLaunchError{kDeviceSuccess};

DeviceSlot& Slot() {
    static DeviceSlot slot;
    return slot;
}
} // namespace

DeviceApi& Device() {
    DeviceSlot& slot = Slot();
    // Once current is stored with release, this acquire load sees the finished device, so later
    // calls skip the mutex.
    if (DeviceApi* device = slot.current.load(std::memory_order_acquire))
        return *device;
    std::lock_guard<std::mutex> hold(slot.lock);
    // Another thread may have filled the slot between the load and the lock, so only a still-empty
    // slot gets the real device.
    if (!slot.device)
        slot.device = MakeRealDevice();
    slot.current.store(slot.device.get(), std::memory_order_release);
    return *slot.device;
}

bool SetDeviceForTesting(std::unique_ptr<DeviceApi> device) {
    DeviceSlot& slot = Slot();
    std::lock_guard<std::mutex> hold(slot.lock);
    if (slot.current.load(std::memory_order_acquire) || !device)
        return false;
    slot.device = std::move(device);
    slot.current.store(slot.device.get(), std::memory_order_release);
    return true;
}
void NotePendingLaunchError(int result) {
    int expected = kDeviceSuccess;
    // The exchange succeeds only while the slot still holds success, so later failures never
    // overwrite the first.
    pendingLaunchError.compare_exchange_strong(expected, result);
}

int TakePendingLaunchError() { return pendingLaunchError.exchange(kDeviceSuccess); }
} // namespace gpu
