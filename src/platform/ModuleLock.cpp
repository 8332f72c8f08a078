/*
 * Keeps a process-wide atomic count of live objects. Relaxed ordering suffices because the count
 * publishes no other data.
 */
#include "platform/ModuleLock.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<std::int32_t> liveObjects{0};
}

void ModuleLock() {
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}
void ModuleUnlock() {
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}
std::int32_t ModuleLockCount() {
    return liveObjects.load(std::memory_order_relaxed);
}
} // namespace platform
