#include "gpu/Texture2D.h"

#include "gpu/Device.h"
#include "log/Log.h"

#include <climits>

CTexture2D::~CTexture2D() {
    if (handle_)
        gpu::Device().DestroyTexture(handle_);
}

bool CTexture2D::Bind(const void* base, int width, int height, int pitchBytes) {
    if (handle_)
        Unbind();
    gpu::TextureDesc desc;
    desc.base = base;
    desc.width = width;
    desc.height = height;
    desc.pitchBytes = pitchBytes > 0 ? static_cast<std::size_t>(pitchBytes) : 0;
    desc.format = format_;
    desc.addressMode = gpu::TextureAddressMode::kClamp;
    desc.filterMode = filter_;
    desc.readMode = read_;
    desc.normalizedCoords = false;
    gpu::TextureHandle created = 0;
    std::size_t offset = 0;
    const int result = gpu::Device().CreateTexture2D(&created, desc, &offset);
    if (result != 0) {
        LogWrite6(result, static_cast<int>(desc.addressMode), width, height, pitchBytes,
                  static_cast<int>(filter_), "bind @BindTexture2D NG", "E", __LINE__);
        return false;
    }
    // The kernels address the view from its first byte: a shifted start would misplace them.
    if (offset != 0) {
        if (created)
            gpu::Device().DestroyTexture(created);
        return false;
    }
    handle_ = created;
    return true;
}

bool CTexture2D::Unbind() {
    if (!handle_)
        return true;
    const int result = gpu::Device().DestroyTexture(handle_);
    handle_ = 0;
    return result == 0;
}
