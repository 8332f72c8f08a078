#pragma once
// A named texture of an image operation (texMove_src, ...): a texture object over the source view,
// created at bind. Clamp addressing, unnormalised coordinates.
//
// A kernel that samples the texture may still be queued when the operation unbinds it, and a
// texture object destroyed under queued work is undefined on a real device (it may silently
// sample something else). So unbinding only retires the object; retired objects are destroyed
// once the work queued before is known complete (DestroyRetiredTextures, after the frame's
// stream synchronisation).
#include "gpu/DeviceApi.h"

namespace gpu {
// Destroys every texture object retired so far. Call only when all work queued before has
// completed. 0, or the first error of a failed destroy (the others are still destroyed).
int DestroyRetiredTextures();
// Texture objects retired and not yet destroyed.
int RetiredTextureCount();
// Test seam: with false, unbinding destroys the object at once (to show that the software
// device catches a kernel sampling a texture destroyed under it).
void SetTextureRetirementForTesting(bool retire);
} // namespace gpu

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
    // Retires the texture object. False only when it had to be destroyed at once and that
    // failed; the operation logs its own message.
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
