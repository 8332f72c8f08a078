#pragma once
// CPU-only shortcuts of Mask, Wave, Trail and Shine: specialised row loops that give exactly the
// bytes of the generic per-pixel row loop, only sooner. Tests turn them off to compare the two.
#include "effect/common/CpuFastPath.h"

#include <cstddef>
#include <vector>

// One switch serves every CPU shortcut (see effect/common/CpuFastPath.h); these shortcuts have a
// baseline build too, so they do not wait for AVX2.
inline bool CpuFastPathsEnabled() {
    return CpuFastPathSwitchOn();
}
inline void SetCpuFastPathsEnabled(bool enabled) {
    SetCpuFastPathEnabled(enabled);
}

// Scratch memory of a render thread that outlives the frame: it grows to the largest image seen
// and is reused, so the render path does not allocate per frame.
template <class T, int kTag> T* CpuScratch(std::size_t count) {
    thread_local std::vector<T> buffer;
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer.data();
}
