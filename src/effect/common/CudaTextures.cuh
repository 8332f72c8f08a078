#pragma once
// The GPU's texture fetches through the texture object bound for the launch.
#include "effect/common/TextureRef.h"

struct CudaTextures {
    static __device__ __forceinline__ VFloat4 Read4(const STextureRef& t, float u, float v) {
        if (t.format == gpu::TextureFormat::kUnsigned8x4 &&
            t.readMode == gpu::TextureReadMode::kElementType) {
            const uchar4 e = tex2D<uchar4>(t.handle, u, v);
            return VFloat4{float(e.x), float(e.y), float(e.z), float(e.w)};
        }
        const float4 r = tex2D<float4>(t.handle, u, v);
        return VFloat4{r.x, r.y, r.z, r.w};
    }
    static __device__ __forceinline__ float Read1(const STextureRef& t, float u, float v) {
        return tex2D<float>(t.handle, u, v);
    }
};
