#pragma once
// The CPU fast path of a bilinear read on a separable grid (Move, Resize): output column x reads
// source column position sx(x) alone, output row y source row position sy(y) alone, so the texel
// pair and weight of every column and row are worked out once per frame, each source row is
// mixed horizontally once (eight columns per step) and kept while the next output rows use it,
// and the vertical mix and the rounding follow per output row. Every float operation is that of
// CpuYuvaLinear::Read4 followed by YuvaOfUnit, in its order, so the bytes are the routine's.
// Only call after CpuFastPathEnabled().
#include "effect/common/TextureRef.h"
#include "pixel/PixelFormats.h"

// The taps of one axis, an entry per output column (or row).
struct SSeparableAxis {
    int* i0;     // first texel
    int* i1;     // second texel
    float* t;    // weight of the second
    int* inside; // -1 where the routine samples, 0 where it writes the transparent pixel
};

struct SSeparableTaps {
    SSeparableAxis columns;
    SSeparableAxis rows;
};

// Scratch taps for a width x height frame, owned by the calling thread and reused.
SSeparableTaps SeparableTapsScratch(int width, int height);

// Entry index of the axis: the taps of CpuYuvaLinear::Read4 read at position + 0.5 on an axis of
// `size` texels, and whether the routine samples there.
void SetSeparableTaps(const SSeparableAxis& axis, int index, float position, bool inside, int size);

// The routine itself for one pixel, for the columns the vector steps leave.
using SeparablePixel = void (*)(const void* args, int x, int y);

// Every row of the width x height destination from `source` (a YUVA view of the same size):
// transparent where a column or row is outside, the bilinear read elsewhere.
void RunSeparableBilinear(SYuva* dst, int dstStridePer4, int width, int height,
                          const STextureRef& source, const SSeparableTaps& taps,
                          SeparablePixel pixel, const void* args);
