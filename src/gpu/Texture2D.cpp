/*
 * Keeps texture objects that are unbound while kernels may still sample them. Retire puts each
 * handle on one process-wide list under a mutex, and DestroyRetiredTextures destroys and empties
 * that list. CTexture2D creates its object at Bind and hands it to Retire at Unbind, at rebind or
 * at destruction. With retirement switched off, Retire destroys the object at once.
 */
#include "gpu/Texture2D.h"

#include "gpu/CudaContext.h"
#include "gpu/Device.h"
#include "log/Log.h"

#include <atomic>
#include <climits>
#include <mutex>
#include <new>
#include <vector>

namespace gpu {
namespace {
struct RetiredTextures {
    std::mutex lock;
    std::vector<TextureHandle> handles;
    std::atomic<bool> retire{true};
};

RetiredTextures& Retired() {
    // A function-local static, built on first use with thread-safe initialisation.
    static RetiredTextures retired;
    return retired;
}

// 0 or the error of the destroy.
int Retire(TextureHandle texture) {
    RetiredTextures& retired = Retired();
    if (retired.retire.load()) {
        // If the list cannot grow, the fallback waits on the kernel stream and then destroys the
        // handle directly, returning the destroy's result.
        try {
            std::lock_guard<std::mutex> hold(retired.lock);
            retired.handles.push_back(texture);
            return 0;
        } catch (const std::bad_alloc&) {
            // No room to keep it: wait until nothing queued can read it.
            Device().StreamSynchronize(CCudaContext::Get().streamK);
        }
    }
    return Device().DestroyTexture(texture);
}
} // namespace

int DestroyRetiredTextures() {
    RetiredTextures& retired = Retired();
    std::lock_guard<std::mutex> hold(retired.lock);
    // Every handle is destroyed even after a failure, and only the first error is kept, so results
    // 0, 5, 7 return 5.
    int first = 0;
    for (TextureHandle texture : retired.handles) {
        const int result = Device().DestroyTexture(texture);
        if (result != 0 && first == 0)
            first = result;
    }
    retired.handles.clear(); // keeps its room for the next frame
    return first;
}

int RetiredTextureCount() {
    RetiredTextures& retired = Retired();
    std::lock_guard<std::mutex> hold(retired.lock);
    return static_cast<int>(retired.handles.size());
}

void SetTextureRetirementForTesting(bool retire) {
    Retired().retire.store(retire);
}
} // namespace gpu

CTexture2D::~CTexture2D() {
    if (handle_)
        gpu::Retire(handle_);
}

bool CTexture2D::Bind(const void* base, int width, int height, int pitchBytes) {
    // Rebinding retires the previous object before creating another.
    if (handle_)
        Unbind();
    gpu::TextureDesc desc;
    desc.base = base;
    desc.width = width;
    desc.height = height;
    // A zero or negative pitch is passed on as 0.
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
        // The created object is destroyed again so that it does not leak, and handle_ stays 0.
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
    const int result = gpu::Retire(handle_);
    // Cleared whatever Retire returned, so a handle is never retired or destroyed twice.
    handle_ = 0;
    return result == 0;
}
