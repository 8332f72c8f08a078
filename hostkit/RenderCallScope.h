#pragma once
// Brackets one Render call the host makes for a render job, so that the job's synchronisation
// objects know the calling thread may be the one rendering.
#include "hostkit/RenderInfo.h"

namespace hostkit {
class RenderCallScope {
public:
    explicit RenderCallScope(RenderInfo* info) : info_(info) {
        if (info_)
            info_->BeginRenderCall();
    }
    ~RenderCallScope() {
        if (info_)
            info_->EndRenderCall();
    }
    RenderCallScope(const RenderCallScope&) = delete;
    RenderCallScope& operator=(const RenderCallScope&) = delete;

private:
    RenderInfo* info_;
};
} // namespace hostkit
