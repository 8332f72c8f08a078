#pragma once
// The CPU path's vector fast paths: row loops written with AVX2 for the common cases of some
// image operations. Each does the float operations of its per-pixel routine in the same order,
// so it writes the same bytes; it is taken only when the processor has AVX2 and the switch is
// on (tests turn it off to compare with the generic row loop).

// True when the AVX2 fast paths may run: the processor has AVX2 and the switch is on.
bool CpuFastPathEnabled();
// The switch alone, for shortcuts that also have a baseline build.
bool CpuFastPathSwitchOn();
// Test seam: off makes every operation take its generic row loop.
void SetCpuFastPathEnabled(bool enabled);
