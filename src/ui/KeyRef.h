#pragma once
// A key of an integer or a float parameter, as the timeline handles both alike: frame,
// interpolation and selection, whatever the value type.
#include "model/KeyFrame.h"

#include <cstdint>
#include <functional>

class CKeyRef {
public:
    CKeyRef() = default;
    CKeyRef(SKeyFrame<std::int32_t>* key) : intKey_(key) {}
    CKeyRef(SKeyFrame<float>* key) : floatKey_(key) {}

    explicit operator bool() const { return intKey_ || floatKey_; }
    std::int32_t Frame() const { return intKey_ ? intKey_->frame : floatKey_->frame; }
    // Moving a key sets both its frame and its unrounded position.
    void MoveTo(std::int32_t frame) const {
        if (intKey_) {
            intKey_->frame = frame;
            intKey_->exactFrame = frame;
        } else {
            floatKey_->frame = frame;
            floatKey_->exactFrame = frame;
        }
    }
    std::int32_t Interpolation() const {
        return intKey_ ? intKey_->interpolation : floatKey_->interpolation;
    }
    void SetInterpolation(std::int32_t code) const {
        (intKey_ ? intKey_->interpolation : floatKey_->interpolation) = code;
    }
    bool Selected() const { return intKey_ ? intKey_->selected : floatKey_->selected; }
    void SetSelected(bool on) const { (intKey_ ? intKey_->selected : floatKey_->selected) = on; }
    const void* Address() const {
        return intKey_ ? static_cast<const void*>(intKey_) : static_cast<const void*>(floatKey_);
    }

    friend bool operator==(const CKeyRef& a, const CKeyRef& b) {
        return a.Address() == b.Address();
    }
    friend bool operator<(const CKeyRef& a, const CKeyRef& b) {
        return std::less<const void*>()(a.Address(), b.Address());
    }

private:
    SKeyFrame<std::int32_t>* intKey_ = nullptr;
    SKeyFrame<float>* floatKey_ = nullptr;
};
