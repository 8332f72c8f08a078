#pragma once
// What a render context keeps from one frame to the next for the render engine: the prepared
// layer list, its buffers and source cache, the record they were built from, and the flag that
// lets one thread at a time render with the context. The host binding adds the editor's objects
// (CClipAlphaRenderContext).
#include "abi/IHvxRenderInfo.h"
#include "abi/IHvxRenderSync.h"
#include "gpu/RenderResources.h"
#include "model/VideoFilterParameter.h"
#include "platform/CriticalSection.h"
#include "render/LayerList.h"
#include "render/OrgImgCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CRenderContextCore {
public:
    // Largest frame side a render job accepts.
    static constexpr std::int32_t kMaxFrameSide = 32768;
    // Upper limit of the memory one preparation may take (transfer, org, work and persistent
    // buffers together); a package that asks for more fails its preparation instead.
    static constexpr std::size_t kMemoryBudget = std::size_t{4} << 30;

    CRenderContextCore() = default;
    virtual ~CRenderContextCore();
    CRenderContextCore(const CRenderContextCore&) = delete;
    CRenderContextCore& operator=(const CRenderContextCore&) = delete;

    // The render job's synchronisation object with a new reference (made on the first call).
    virtual HRESULT GetSyncObject(std::int32_t value, IHvxRenderSync** out) = 0;
    // The render job's description, or null.
    virtual IHvxRenderInfo* RenderInfo() const = 0;

    // Makes layer list and buffers match the record (read under recordLock when given) and the
    // current GPU availability, for frames of width x height. True when ready.
    bool PrepRnd(const CVideoFilterParameter& parameter, int fallback, std::int32_t width,
                 std::int32_t height, platform::CriticalSection* recordLock);
    // Drops the prepared state and frees layer list, buffers and source cache; returns 1.
    int FreePrepared();

    // True when the last failed preparation was refused for its size rather than by the GPU.
    bool LastPrepRefused() const { return prepRefused_; }
    bool IsPrepared() const { return prepared != 0; }

    std::int32_t prepared = 0;
    CVideoFilterParameter preparedParameter;
    std::unique_ptr<CRenderResources> resources;
    std::int32_t preparedWithoutGpu = 0;
    std::unique_ptr<CLayerList> layerList;
    std::unique_ptr<COrgImgCache> sourceCache;
    // Guarded by the process-wide main-thread lock.
    std::int32_t rendering = 0;
    // Frame size the buffers were made for.
    std::int32_t preparedWidth = 0;
    std::int32_t preparedHeight = 0;
    // How many preparations were made (diagnostics and tests).
    std::int32_t preparationCount = 0;

protected:
    // Frees layer list, resources and source cache, in this order.
    void FreeRenderState();

private:
    // The record compared by packed form without allocating on every frame.
    bool SameAsPrepared(const CVideoFilterParameter& parameter);
    void KeepPackedForm(const CVideoFilterParameter& parameter);

    bool prepRefused_ = false;
    std::vector<std::uint8_t> preparedPacked_;
    std::vector<std::uint8_t> livePacked_;
    bool packedValid_ = false;
};
