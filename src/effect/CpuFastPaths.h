#pragma once
// CPU-only shortcuts of Mask, Wave, Trail and Shine: specialised row loops that give exactly the
// bytes of the generic per-pixel row loop, only sooner. Tests turn them off to compare the two.
#include <atomic>
#include <cstddef>
#include <vector>

inline std::atomic<bool>& CpuFastPathsFlag() {
    static std::atomic<bool> enabled{true};
    return enabled;
}
inline bool CpuFastPathsEnabled() {
    return CpuFastPathsFlag().load(std::memory_order_relaxed);
}
inline void SetCpuFastPathsEnabled(bool enabled) {
    CpuFastPathsFlag().store(enabled, std::memory_order_relaxed);
}

// Scratch memory of a render thread that outlives the frame: it grows to the largest image seen
// and is reused, so the render path does not allocate per frame.
template <class T, int kTag> T* CpuScratch(std::size_t count) {
    thread_local std::vector<T> buffer;
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer.data();
}
