#pragma once
// The CPU path's texture fetches, done in software: a point fetch clamps the integer coordinate
// to the image and reads; a linear fetch is the bilinear rule below (full-precision weights, the
// texture unit's are 8-bit, so the paths may differ by one step in a byte).
#include "effect/common/TextureRef.h"
#include "pixel/MathPolicy.h"

#include <cmath>

struct CpuTextures {
    // Texel (i, j) clamped to the view; components as stored (bytes or floats).
    static VFloat4 Texel(const STextureRef& t, int i, int j) {
        i = i < 0 ? 0 : (i >= t.width ? t.width - 1 : i);
        j = j < 0 ? 0 : (j >= t.height ? t.height - 1 : j);
        const std::uint8_t* row = t.base + static_cast<long long>(t.pitchBytes) * j;
        switch (t.format) {
        case gpu::TextureFormat::kUnsigned8x4: {
            const std::uint8_t* p = row + static_cast<long long>(i) * 4;
            return VFloat4{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
        }
        case gpu::TextureFormat::kUnsigned8x1:
            return VFloat4{float(row[i]), 0.f, 0.f, 0.f};
        case gpu::TextureFormat::kFloat32x1:
            return VFloat4{reinterpret_cast<const float*>(row)[i], 0.f, 0.f, 0.f};
        case gpu::TextureFormat::kFloat32x4: {
            const float* p = reinterpret_cast<const float*>(row) + static_cast<long long>(i) * 4;
            return VFloat4{p[0], p[1], p[2], p[3]};
        }
        }
        return VFloat4{0.f, 0.f, 0.f, 0.f};
    }

    static bool EightBit(const STextureRef& t) {
        return t.format == gpu::TextureFormat::kUnsigned8x4 ||
               t.format == gpu::TextureFormat::kUnsigned8x1;
    }

    static int FloorClamp(float f, int size) {
        if (!(f == f))
            return 0;
        const float floored = std::floor(f);
        return floored <= 0.f ? 0 : (floored >= float(size - 1) ? size - 1 : int(floored));
    }

    // Point fetch at (u, v).
    static VFloat4 Point(const STextureRef& t, float u, float v) {
        return Texel(t, FloorClamp(u, t.width), FloorClamp(v, t.height));
    }

    // Bilinear fetch at unnormalised (u, v) on stored values.
    static VFloat4 Bilinear(const STextureRef& t, float u, float v) {
        float fx = u - 0.5f;
        float fy = v - 0.5f;
        fx = fx > 0.f ? (fx < float(t.width - 1) ? fx : float(t.width - 1)) : 0.f;
        fy = fy > 0.f ? (fy < float(t.height - 1) ? fy : float(t.height - 1)) : 0.f;
        const int ix = static_cast<int>(fx);
        const int iy = static_cast<int>(fy);
        const int ix1 = ix + 1 < t.width ? ix + 1 : t.width - 1;
        const int iy1 = iy + 1 < t.height ? iy + 1 : t.height - 1;
        const float tx = fx - float(ix);
        const float ty = fy - float(iy);
        const VFloat4 p00 = Texel(t, ix, iy), p10 = Texel(t, ix1, iy);
        const VFloat4 p01 = Texel(t, ix, iy1), p11 = Texel(t, ix1, iy1);
        const auto mix = [&](float a, float b, float c, float d) {
            const float top = a * (1.f - tx) + b * tx;
            const float bottom = c * (1.f - tx) + d * tx;
            return top * (1.f - ty) + bottom * ty;
        };
        return VFloat4{mix(p00.x, p10.x, p01.x, p11.x), mix(p00.y, p10.y, p01.y, p11.y),
                       mix(p00.z, p10.z, p01.z, p11.z), mix(p00.w, p10.w, p01.w, p11.w)};
    }

    // The texture's read: filter and read mode as bound; normalised 8-bit values are / 255.
    static VFloat4 Read4(const STextureRef& t, float u, float v) {
        VFloat4 r =
            t.filter == gpu::TextureFilterMode::kLinear ? Bilinear(t, u, v) : Point(t, u, v);
        if (EightBit(t) && t.readMode == gpu::TextureReadMode::kNormalizedFloat) {
            r.x /= 255.f;
            r.y /= 255.f;
            r.z /= 255.f;
            r.w /= 255.f;
        }
        return r;
    }
    static float Read1(const STextureRef& t, float u, float v) { return Read4(t, u, v).x; }
};
