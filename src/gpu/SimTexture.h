#pragma once
// Texture objects of the software device and their fetch by the hardware's rules: clamp-to-edge
// addressing of texel indices, point sampling at floor(u), and linear filtering between the four
// texels around (u - 0.5, v - 0.5) with weights held in 9-bit fixed point (8 fractional bits).
// Normalised reads turn 8-bit texels into value / 255. A handle that is not a live texture reads
// as zeros, as an unbound texture does.
//
// Texture objects live in a fixed table that is never freed. A handle carries a tag, a
// generation and its slot, so a destroyed handle never resolves again (not even after its slot
// was reused) and the device can tell handles apart from other numbers in a kernel's arguments.
#include "gpu/DeviceApi.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace gpu::sim {

inline constexpr std::uint64_t kTextureHandleTag = 0x5354;
inline constexpr std::size_t kTextureSlotCount = 4096;

struct TextureSlot {
    std::atomic<TextureHandle> handle{0}; // 0 while the slot is free
    TextureDesc desc;
};

inline TextureSlot textureSlots[kTextureSlotCount];

inline bool LooksLikeTextureHandle(std::uint64_t word) {
    return (word >> 48) == kTextureHandleTag && (word & 0xFFFF) < kTextureSlotCount;
}

inline TextureHandle MakeTextureHandle(std::uint32_t generation, std::size_t slot) {
    return (kTextureHandleTag << 48) | (static_cast<std::uint64_t>(generation) << 16) |
           static_cast<std::uint64_t>(slot);
}

// The live texture behind `handle`, or null.
inline const TextureSlot* ResolveTexture(TextureHandle handle) {
    if (!LooksLikeTextureHandle(handle))
        return nullptr;
    const TextureSlot& slot = textureSlots[handle & 0xFFFF];
    return slot.handle.load(std::memory_order_acquire) == handle ? &slot : nullptr;
}

struct Texel4 {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    float w = 0.f;
};

// floor() as an int that stays inside [-1, limit]: far-away and NaN coordinates clamp like any
// other coordinate beyond the edge.
inline int FloorIndex(float f, int limit) {
    if (!(f == f))
        return 0;
    const float floored = std::floor(f);
    if (floored < -1.f)
        return -1;
    if (floored > static_cast<float>(limit))
        return limit;
    return static_cast<int>(floored);
}

inline int ClampIndex(int i, int size) {
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

inline Texel4 ReadTexel(const TextureDesc& d, int i, int j) {
    i = ClampIndex(i, d.width);
    j = ClampIndex(j, d.height);
    const auto* row =
        static_cast<const std::uint8_t*>(d.base) + static_cast<std::size_t>(j) * d.pitchBytes;
    const bool normalize = d.readMode == TextureReadMode::kNormalizedFloat;
    Texel4 t;
    switch (d.format) {
    case TextureFormat::kUnsigned8x4: {
        const std::uint8_t* p = row + static_cast<std::size_t>(i) * 4;
        if (normalize) {
            t.x = p[0] / 255.f;
            t.y = p[1] / 255.f;
            t.z = p[2] / 255.f;
            t.w = p[3] / 255.f;
        } else {
            t = {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
        }
        break;
    }
    case TextureFormat::kUnsigned8x1:
        t.x = normalize ? row[i] / 255.f : float(row[i]);
        break;
    case TextureFormat::kFloat32x1:
        t.x = reinterpret_cast<const float*>(row)[i];
        break;
    case TextureFormat::kFloat32x4: {
        const float* p = reinterpret_cast<const float*>(row) + static_cast<std::size_t>(i) * 4;
        t = {p[0], p[1], p[2], p[3]};
        break;
    }
    }
    return t;
}

// The fractional weight as the texture unit holds it: 8 fractional bits.
inline float QuantizeWeight(float a) {
    if (!(a > 0.f))
        return 0.f;
    if (a >= 1.f)
        return 1.f;
    return std::floor(a * 256.f + 0.5f) / 256.f;
}

inline Texel4 Fetch(TextureHandle handle, float u, float v) {
    const TextureSlot* record = ResolveTexture(handle);
    if (!record || record->desc.width <= 0 || record->desc.height <= 0)
        return {};
    const TextureDesc& d = record->desc;
    if (d.normalizedCoords) {
        u *= static_cast<float>(d.width);
        v *= static_cast<float>(d.height);
    }
    if (d.filterMode == TextureFilterMode::kPoint)
        return ReadTexel(d, FloorIndex(u, d.width), FloorIndex(v, d.height));

    const float xb = u - 0.5f;
    const float yb = v - 0.5f;
    const int i = FloorIndex(xb, d.width);
    const int j = FloorIndex(yb, d.height);
    const float a = QuantizeWeight((xb == xb) ? xb - static_cast<float>(i) : 0.f);
    const float b = QuantizeWeight((yb == yb) ? yb - static_cast<float>(j) : 0.f);
    const Texel4 t00 = ReadTexel(d, i, j);
    const Texel4 t10 = ReadTexel(d, i + 1, j);
    const Texel4 t01 = ReadTexel(d, i, j + 1);
    const Texel4 t11 = ReadTexel(d, i + 1, j + 1);
    const float w00 = (1.f - a) * (1.f - b);
    const float w10 = a * (1.f - b);
    const float w01 = (1.f - a) * b;
    const float w11 = a * b;
    Texel4 r;
    r.x = w00 * t00.x + w10 * t10.x + w01 * t01.x + w11 * t11.x;
    r.y = w00 * t00.y + w10 * t10.y + w01 * t01.y + w11 * t11.y;
    r.z = w00 * t00.z + w10 * t10.z + w01 * t01.z + w11 * t11.z;
    r.w = w00 * t00.w + w10 * t10.w + w01 * t01.w + w11 * t11.w;
    return r;
}

} // namespace gpu::sim
