#pragma once
// Per-pixel routine of the plain view copy the image operations use when they pass their source
// through unchanged (Blur with both radii 0, the restart of Motion Blur). Strides count bytes.
#include "pixel/PixelFormats.h"

struct SCopyYuvaArgs {
    SYuva* pDst;
    int dst_stride;
    const SYuva* pSrc;
    int src_stride;
    int width;
    int height;
};

struct KCopyYuva {
    using Args = SCopyYuvaArgs;
    static VMFX_HD int Width(const Args& a) { return a.width; }
    static VMFX_HD int Height(const Args& a) { return a.height; }
    template <class Tex, class Math> static VMFX_HD void Pixel(const Args& a, int x, int y) {
        ByteRowOf(a.pDst, a.dst_stride, y)[x] = ByteRowOf(a.pSrc, a.src_stride, y)[x];
    }
};
