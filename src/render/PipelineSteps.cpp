/*
 * Adapters that take the field's YUYV, A8 and org blocks out of the render resources and pass
 * them, with the other arguments unchanged, to the block-level StartConvFrom and StartConvTo.
 */
#include "render/PipelineSteps.h"

#include "effect/conversion/YuvaBlockConversions.h"
#include "gpu/RenderResources.h"

bool StartConvFrom(CRenderResources& resources, const FrameGeometry& geometry, int fieldMode,
                   bool cpu) {
    return StartConvFrom(resources.blocks.org, resources.blocks.yuyv, resources.blocks.a8, geometry,
                         fieldMode, cpu);
}

bool StartConvTo(CRenderResources& resources, const SImageBlock& final,
                 const FrameGeometry& geometry, int fieldMode, int safeColor, bool cpu) {
    return StartConvTo(resources.blocks.yuyv, resources.blocks.a8, final, geometry, fieldMode,
                       safeColor, cpu);
}
