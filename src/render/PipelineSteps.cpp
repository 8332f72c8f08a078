#include "render/PipelineSteps.h"

#include "gpu/RenderResources.h"
#include "log/Log.h"

bool StartConvFrom(CRenderResources&, const FrameGeometry&, int, bool) {
    LogWrite("StartConvert @YUVA:StartConvFrom NG", "E", __LINE__);
    return false;
}
bool StartConvTo(CRenderResources&, const SImageBlock&, const FrameGeometry&, int, int, bool) {
    LogWrite("StartConv @YUVA:StartConvTo NG", "E", __LINE__);
    return false;
}
bool BlendLayer(SImageBlock&, SImageBlock&, SImageBlock&, int, bool) {
    return false;
}
