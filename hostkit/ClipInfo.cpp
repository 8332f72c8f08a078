/*
 * An IHvxClipInfo whose rate, range and result the host sets and whose GetClipRange calls are
 * recorded; one mutex guards all of it, so host and caller may work from different threads.
 */
#include "hostkit/ClipInfo.h"

namespace hostkit {
ComPtr<ClipInfo> ClipInfo::Create() {
    return ComPtr<ClipInfo>(new ClipInfo());
}

HRESULT ClipInfo::GetClipRange(std::int32_t zero, std::int32_t* rate, std::int32_t* inFrame,
                               std::int32_t* outFrame, std::int32_t zero2) {
    std::lock_guard lock(mutex_);
    // Recorded before any check, so calls with null pointers or under a failing result are listed
    // too.
    rangeCalls_.push_back({zero, zero2});
    if (!rate || !inFrame || !outFrame)
        return E_POINTER;
    if (Failed(result_))
        return result_;
    // rate receives two values, numerator then denominator.
    rate[0] = rate_[0];
    rate[1] = rate_[1];
    *inFrame = in_;
    *outFrame = out_;
    return S_OK;
}

void ClipInfo::SetClipRange(std::int32_t rateNumerator, std::int32_t rateDenominator,
                            std::int32_t inFrame, std::int32_t outFrame) {
    std::lock_guard lock(mutex_);
    rate_[0] = rateNumerator;
    rate_[1] = rateDenominator;
    in_ = inFrame;
    out_ = outFrame;
}

std::vector<ClipInfo::RangeCall> ClipInfo::RangeCalls() const {
    std::lock_guard lock(mutex_);
    return rangeCalls_;
}

void ClipInfo::SetResult(HRESULT result) {
    std::lock_guard lock(mutex_);
    result_ = result;
}
} // namespace hostkit
