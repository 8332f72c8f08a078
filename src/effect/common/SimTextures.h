#pragma once
// The software device's texture fetches: through the texture object, by the hardware's rules.
#include "effect/common/TextureRef.h"
#include "gpu/SimTexture.h"

struct SimTextures {
    static VFloat4 Read4(const STextureRef& t, float u, float v) {
        const gpu::sim::Texel4 r = gpu::sim::Fetch(t.handle, u, v);
        return VFloat4{r.x, r.y, r.z, r.w};
    }
    static float Read1(const STextureRef& t, float u, float v) {
        return gpu::sim::Fetch(t.handle, u, v).x;
    }
};
