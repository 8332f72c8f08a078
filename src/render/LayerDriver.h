#pragma once
// The per-frame driver: decides which thread renders a render context's frame, prepares the
// context, renders one pass per field (or one for a progressive frame) through the layers and
// writes the result into the editor's destination frame, on the GPU or on the CPU.
#include "abi/IHvxPlugInVideoFilter.h"
#include "abi/IHvxVideoFrame.h"
#include "effect/common/FrameParam.h"
#include "gpu/FieldEvents.h"
#include "gpu/RenderResources.h"
#include "pixel/FieldView.h"
#include "platform/CriticalSection.h"
#include "render/LayerList.h"
#include "render/OrgImgCache.h"
#include "render/RenderContextCore.h"

#include <cstdint>

class CVideoFilterParameter;

// Renders one frame of the context; threads that lose the context's rendering flag only
// synchronise. The record is read under recordLock (the instance's lock) while it is compared
// and copied. True on success.
bool MainTh(IHvxVideoFrame* destination, IHvxVideoFrame* source, CRenderContextCore* context,
            std::int32_t frame, HvxRequestTag tag, const CVideoFilterParameter& parameter,
            platform::CriticalSection* recordLock, double divisor);

bool RndOF_SingleTh(CLayerList& layerList, IHvxVideoFrame* destination, IHvxVideoFrame* source,
                    CRenderResources& resources, const FrameParam& fp, COrgImgCache& cache,
                    bool cpu);
bool SendCreate1Fld(CLayerList& layerList, CRenderResources& resources, FieldEvents& events,
                    IHvxVideoFrame* source, const FrameGeometry& geometry, int fieldMode,
                    const FrameParam& fp, int reuse, bool cpu);
bool D2H_1Fld(CRenderResources& resources, FieldEvents& events, const FrameGeometry& geometry,
              int fieldMode, bool cpu);
bool Pin2App(IHvxVideoFrame* destination, CRenderResources& resources, FieldEvents& events,
             const FrameGeometry& geometry, int fieldMode, bool cpu);
// Transparent black over the whole destination.
bool RndNoLayer(IHvxVideoFrame* destination);
bool Rend1Frame(CLayerList& layerList, SImageBlock** final, CRenderResources& resources,
                const FrameParam& fp, bool cpu);

// Resolution divisor of the render flags (bits 12 to 15).
double DivisorFromRenderFlags(std::int32_t flags);
