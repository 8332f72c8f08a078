#pragma once
// How a per-pixel routine names a texture: the GPU and the software device fetch through the
// texture object (handle); the CPU path fetches in software from the view itself. The launch
// routine fills the fields its path uses.
#include "gpu/DeviceApi.h"
#include "pixel/Hd.h"

#include <cstdint>

struct VFloat4 {
    float x, y, z, w;
};

struct STextureRef {
    gpu::TextureHandle handle;
    const std::uint8_t* base;
    int pitchBytes;
    int width;
    int height;
    gpu::TextureFormat format;
    gpu::TextureFilterMode filter;
    gpu::TextureReadMode readMode;
};

// The CPU fetch of a view: clamp, point or linear, normalised or element values.
inline STextureRef CpuTextureOf(const void* base, int pitchBytes, int width, int height,
                                gpu::TextureFormat format, gpu::TextureFilterMode filter,
                                gpu::TextureReadMode readMode) {
    return STextureRef{
        0,       static_cast<const std::uint8_t*>(base), pitchBytes, width, height, format, filter,
        readMode};
}
