/*
 * Holds one render job's settings for the plug-in and the RenderSync objects attached to it.
 * Setters and getters share one mutex. BeginRenderCall and EndRenderCall forward to every attached
 * sync while still holding that mutex, so the lock order is this object's mutex first, then the
 * sync's. That is why RenderSync attaches and detaches only outside its own lock.
 */
#include "hostkit/RenderInfo.h"

#include "hostkit/RenderSync.h"

#include <algorithm>

namespace hostkit {
ComPtr<RenderInfo> RenderInfo::Create() {
    return ComPtr<RenderInfo>(new RenderInfo());
}

ComPtr<RenderInfo> RenderInfo::Create(std::int32_t width, std::int32_t height,
                                      std::int32_t videoType) {
    // Only the size and video type are set; aspect and rate keep their defaults.
    ComPtr<RenderInfo> info = Create();
    info->SetFrameSize(width, height);
    info->SetVideoType(videoType);
    return info;
}

RenderInfo::~RenderInfo() {
    // Objects never set back with mode 0 must not keep pointing at us.
    for (const ComPtr<RenderSync>& sync : syncs_)
        sync->ForgetInfo(this);
}

HRESULT RenderInfo::GetFrameSize(HvxSize* out) {
    if (!out)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *out = size_;
    return S_OK;
}

HRESULT RenderInfo::GetAspect(std::int32_t* numerator, std::int32_t* denominator) {
    if (!numerator || !denominator)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *numerator = aspect_[0];
    *denominator = aspect_[1];
    return S_OK;
}

HRESULT RenderInfo::GetFrameRate(std::int32_t* numerator, std::int32_t* denominator) {
    if (!numerator || !denominator)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *numerator = rate_[0];
    *denominator = rate_[1];
    return S_OK;
}

std::int32_t RenderInfo::GetVideoType() {
    std::lock_guard lock(mutex_);
    // Every call counts, so a test can tell whether the plug-in read the video type.
    ++videoTypeCalls_;
    return videoType_;
}

void RenderInfo::SetFrameSize(std::int32_t width, std::int32_t height) {
    std::lock_guard lock(mutex_);
    size_ = {width, height};
}

void RenderInfo::SetAspect(std::int32_t numerator, std::int32_t denominator) {
    std::lock_guard lock(mutex_);
    aspect_[0] = numerator;
    aspect_[1] = denominator;
}

void RenderInfo::SetFrameRate(std::int32_t numerator, std::int32_t denominator) {
    std::lock_guard lock(mutex_);
    rate_[0] = numerator;
    rate_[1] = denominator;
}

void RenderInfo::SetVideoType(std::int32_t videoType) {
    std::lock_guard lock(mutex_);
    videoType_ = videoType;
}

std::int32_t RenderInfo::VideoTypeCalls() const {
    std::lock_guard lock(mutex_);
    return videoTypeCalls_;
}

void RenderInfo::BeginRenderCall() {
    std::lock_guard lock(mutex_);
    for (const ComPtr<RenderSync>& sync : syncs_)
        sync->BeginCall();
}

void RenderInfo::EndRenderCall() {
    std::lock_guard lock(mutex_);
    for (const ComPtr<RenderSync>& sync : syncs_)
        sync->EndCall();
}

std::vector<ComPtr<RenderSync>> RenderInfo::AttachedSyncs() const {
    std::lock_guard lock(mutex_);
    return syncs_;
}

void RenderInfo::AttachSync(RenderSync* sync) {
    std::lock_guard lock(mutex_);
    // Compared by pointer, so attaching the same sync twice keeps one entry, and each render call
    // is announced to it once.
    if (std::none_of(syncs_.begin(), syncs_.end(),
                     [sync](const ComPtr<RenderSync>& s) { return s.Get() == sync; }))
        syncs_.emplace_back(sync);
}

void RenderInfo::DetachSync(RenderSync* sync) {
    ComPtr<RenderSync> released; // dropped after the lock
    // Because the guard is declared after released, it unlocks first when the function returns, so
    // the entry's reference is given up with mutex_ free.
    std::lock_guard lock(mutex_);
    auto it = std::find_if(syncs_.begin(), syncs_.end(),
                           [sync](const ComPtr<RenderSync>& s) { return s.Get() == sync; });
    if (it != syncs_.end()) {
        released = std::move(*it);
        syncs_.erase(it);
    }
}
} // namespace hostkit
