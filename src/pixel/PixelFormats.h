#pragma once
// Pixel layouts of the pipeline and the clamps every operation shares.
//   YUYV  4 bytes per pixel pair: Y of the even pixel, U, Y of the odd pixel, V
//   A8    1 byte per pixel, 0 transparent .. 255 opaque; A8A8 is the pair view of an A8 row
//   A13   signed 16 bits per pixel, 0 transparent .. 4096 opaque (the editor's)
//   YUVA  4 bytes per pixel, premultiplied around (16, 128, 128): Y' = 16 + (Y - 16) * A / 255,
//         U' = 128 + (U - 128) * A / 255, V' likewise; transparent is (16, 128, 128, 0)
#include "pixel/Hd.h"
#include "pixel/MathPolicy.h"

#include <cstdint>
#include <type_traits>

struct alignas(4) SYuyv {
    std::uint8_t y0, u, y1, v;
};
struct alignas(2) SA8A8 {
    std::uint8_t a0, a1;
};
struct alignas(4) SYuva {
    std::uint8_t y, u, v, a;
};

// Whole-pixel loads and stores. The GPU moves each pixel as one aligned 4- or 2-byte access; the
// host compiler vectorises row loops only over byte-wise accesses.
#if defined(__CUDA_ARCH__)
template <class T> VMFX_HD T LoadPixel(const T* p) {
    return *p;
}
template <class T> VMFX_HD void StorePixel(T* p, T value) {
    *p = value;
}
#else
VMFX_HD SYuyv LoadPixel(const SYuyv* p) {
    return SYuyv{p->y0, p->u, p->y1, p->v};
}
VMFX_HD SA8A8 LoadPixel(const SA8A8* p) {
    return SA8A8{p->a0, p->a1};
}
VMFX_HD SYuva LoadPixel(const SYuva* p) {
    return SYuva{p->y, p->u, p->v, p->a};
}
VMFX_HD void StorePixel(SYuyv* p, SYuyv value) {
    p->y0 = value.y0;
    p->u = value.u;
    p->y1 = value.y1;
    p->v = value.v;
}
VMFX_HD void StorePixel(SA8A8* p, SA8A8 value) {
    p->a0 = value.a0;
    p->a1 = value.a1;
}
VMFX_HD void StorePixel(SYuva* p, SYuva value) {
    p->y = value.y;
    p->u = value.u;
    p->v = value.v;
    p->a = value.a;
}
#endif

VMFX_HD SYuva TransparentYuva() {
    return SYuva{16, 128, 128, 0};
}

VMFX_HD int ClampInt_0to255(int value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

VMFX_HD int MaxInt(int a, int b) {
    return a > b ? a : b;
}
VMFX_HD int MinInt(int a, int b) {
    return a < b ? a : b;
}

// Row `y` of a plane whose stride counts elements of T.
template <class T> VMFX_HD T* RowOf(T* base, int strideElements, int y) {
    return base + static_cast<long long>(strideElements) * y;
}
// Row `y` of a plane whose stride counts bytes.
template <class T> VMFX_HD T* ByteRowOf(T* base, int strideBytes, int y) {
    using Byte =
        typename std::conditional<std::is_const<T>::value, const std::uint8_t, std::uint8_t>::type;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) +
                                static_cast<long long>(strideBytes) * y);
}

// Clamps Y', U', V' into the legal range for opacity a = A / 255 (A unchanged): first raised to
// the lower bound, then lowered to the upper bound. a lies in 0..1, so the truncations are plain.
VMFX_HD SYuva ClampYUV_byAlpha(SYuva p, float a) {
    const int lowY = static_cast<int>(16.5f - 16.f * a);
    const int highY = static_cast<int>(16.5f + 239.f * a);
    const int lowC = static_cast<int>(128.5f - 128.f * a);
    const int highC = static_cast<int>(128.5f + 127.f * a);
    SYuva out;
    out.y = static_cast<std::uint8_t>(MinInt(MaxInt(p.y, lowY), highY));
    out.u = static_cast<std::uint8_t>(MinInt(MaxInt(p.u, lowC), highC));
    out.v = static_cast<std::uint8_t>(MinInt(MaxInt(p.v, lowC), highC));
    out.a = p.a;
    return out;
}
