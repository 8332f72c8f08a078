/*
 * Stands in for the editor's project information. Host-side setters script the frame rate, the
 * drop-frame flag and a forced GetVideoFormat result, and counters record how often the plug-in
 * asked.
 */
#include "hostkit/ProjectInfo.h"

#include "hostkit/OpaqueHostObject.h"
#include "hostkit/VideoFormat.h"

namespace hostkit {
ComPtr<ProjectInfo> ProjectInfo::Create() {
    return ComPtr<ProjectInfo>(new ProjectInfo());
}

HRESULT ProjectInfo::GetVideoFormat(IHvxVideoFormat** format, IUnknown** second) {
    std::lock_guard lock(mutex_);
    // Counted before any check, so calls with null pointers or a scripted failure count too.
    ++videoFormatCalls_;
    if (!format || !second)
        return E_POINTER;
    *format = nullptr;
    *second = nullptr;
    // Both outputs are already null, so a scripted failure hands the plug-in nothing to release.
    if (Failed(formatResult_))
        return formatResult_;
    *format = VideoFormat::Create(rate_[0], rate_[1]).Detach();
    *second = OpaqueHostObject::Create().Detach();
    return S_OK;
}

std::int32_t ProjectInfo::IsDropFrame() {
    std::lock_guard lock(mutex_);
    ++dropFrameCalls_;
    return dropFrame_ ? 1 : 0;
}

int ProjectInfo::VideoFormatCalls() const {
    std::lock_guard lock(mutex_);
    return videoFormatCalls_;
}

int ProjectInfo::DropFrameCalls() const {
    std::lock_guard lock(mutex_);
    return dropFrameCalls_;
}

void ProjectInfo::SetFrameRate(std::int32_t numerator, std::int32_t denominator) {
    std::lock_guard lock(mutex_);
    rate_[0] = numerator;
    rate_[1] = denominator;
}

void ProjectInfo::SetDropFrame(bool dropFrame) {
    std::lock_guard lock(mutex_);
    dropFrame_ = dropFrame;
}

void ProjectInfo::SetVideoFormatResult(HRESULT result) {
    std::lock_guard lock(mutex_);
    formatResult_ = result;
}
} // namespace hostkit
