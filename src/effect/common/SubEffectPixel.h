#pragma once
// Per-pixel helpers shared by the image operations that sample normalised textures.
#include "effect/common/TextureRef.h"
#include "pixel/PixelFormats.h"

// 0..1; NaN becomes 0.
VMFX_HD float ClampFloat_0to1(float value) {
    return value > 0.f ? (value < 1.f ? value : 1.f) : 0.f;
}

// A normalised component (0..1) as a byte: trunc(value * 255 + 0.5).
VMFX_HD std::uint8_t ByteOfUnit(float value) {
    return static_cast<std::uint8_t>(static_cast<int>(value * 255.f + 0.5f));
}

VMFX_HD SYuva YuvaOfUnit(VFloat4 c) {
    return SYuva{ByteOfUnit(c.x), ByteOfUnit(c.y), ByteOfUnit(c.z), ByteOfUnit(c.w)};
}

// As YuvaOfUnit for values that rounding may carry a little outside 0..1 (running sums).
VMFX_HD SYuva YuvaOfUnitClamped(VFloat4 c) {
    return YuvaOfUnit(VFloat4{ClampFloat_0to1(c.x), ClampFloat_0to1(c.y), ClampFloat_0to1(c.z),
                              ClampFloat_0to1(c.w)});
}
