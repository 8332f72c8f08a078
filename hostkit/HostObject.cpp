/*
 * Keeps the process-wide count of live host objects, which HostObject's constructor and destructor
 * adjust through CountHostObject.
 */
#include "hostkit/HostObject.h"

#include <atomic>

namespace hostkit {
namespace {
std::atomic<std::int32_t> liveHostObjects{0};
}

std::int32_t LiveHostObjectCount() {
    return liveHostObjects.load(std::memory_order_relaxed);
}

namespace detail {
void CountHostObject(int delta) {
    liveHostObjects.fetch_add(delta, std::memory_order_relaxed);
}
} // namespace detail
} // namespace hostkit
