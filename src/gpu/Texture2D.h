#pragma once
// A named texture of an image operation (texMove_src, ...): a texture object over the source view,
// created at bind and destroyed at unbind. Clamp addressing, unnormalised coordinates.
#include "gpu/DeviceApi.h"

class CTexture2D {
public:
    CTexture2D(gpu::TextureFormat format, gpu::TextureFilterMode filter, gpu::TextureReadMode read)
        : format_(format), filter_(filter), read_(read) {}
    ~CTexture2D();
    CTexture2D(const CTexture2D&) = delete;
    CTexture2D& operator=(const CTexture2D&) = delete;

    // False when the bind call fails (logged "bind @BindTexture2D NG") or the texture would start
    // at a non-zero offset (not logged here); the operation logs its own bind message.
    bool Bind(const void* base, int width, int height, int pitchBytes);
    // False when destroying the texture object fails; the operation logs its own message.
    bool Unbind();

    gpu::TextureHandle Handle() const { return handle_; }
    gpu::TextureFilterMode Filter() const { return filter_; }
    gpu::TextureReadMode ReadMode() const { return read_; }

private:
    gpu::TextureFormat format_;
    gpu::TextureFilterMode filter_;
    gpu::TextureReadMode read_;
    gpu::TextureHandle handle_ = 0;
};
