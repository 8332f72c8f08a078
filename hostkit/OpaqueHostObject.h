#pragma once
// An editor object the plug-in receives and releases without calling it.
#include "hostkit/HostObject.h"
#include "platform/ComPtr.h"

namespace hostkit {
class OpaqueHostObject final : public HostObject<IUnknown, hvx::IID_IUnknown> {
public:
    static ComPtr<OpaqueHostObject> Create() {
        return ComPtr<OpaqueHostObject>(new OpaqueHostObject());
    }

private:
    OpaqueHostObject() = default;
};
} // namespace hostkit
