#pragma once
// Common base of the host kit's editor objects: reference counting, QueryInterface for the
// one interface the object stands for, and a process-wide count of live host objects so that
// tests can see whether a plug-in released everything it was given.
#include "abi/HvxIdentifiers.h"
#include "platform/RefCount.h"
#include "platform/Unknown.h"

#include <cstdint>

namespace hostkit {
// Host objects alive in this process (every class deriving from HostObject).
std::int32_t LiveHostObjectCount();

namespace detail {
void CountHostObject(int delta);
}

template <class Interface, const GUID& InterfaceId> class HostObject : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != hvx::IID_IUnknown && iid != InterfaceId)
            return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return refs_.Increment(); }
    std::uint32_t Release() override {
        const std::uint32_t left = refs_.Decrement();
        if (left == 0)
            delete this;
        return left;
    }

    // Current reference count, for tests and leak checks.
    std::uint32_t References() const { return refs_.Value(); }

    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

protected:
    // Created with no reference; the creator hands it out through a ComPtr.
    HostObject() { detail::CountHostObject(+1); }
    virtual ~HostObject() { detail::CountHostObject(-1); }

private:
    RefCount refs_;
};
} // namespace hostkit
