/*
 * Decides whether the AVX2 CPU shortcuts run: processor support and a runtime switch that starts
 * on.
 */
#include "effect/common/CpuFastPath.h"

#include <atomic>

namespace {
std::atomic<bool>& Switch() {
    static std::atomic<bool> enabled{true};
    return enabled;
}
} // namespace

bool CpuFastPathEnabled() {
    // Checked once per process; the switch is read on every call.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && Switch().load(std::memory_order_relaxed);
}

bool CpuFastPathSwitchOn() {
    return Switch().load(std::memory_order_relaxed);
}

void SetCpuFastPathEnabled(bool enabled) {
    Switch().store(enabled, std::memory_order_relaxed);
}
