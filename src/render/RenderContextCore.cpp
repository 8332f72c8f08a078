/*
 * Decides whether a render context can reuse what it prepared for an earlier frame and, if not,
 * rebuilds the layer list, the buffers and the source cache. PrepRnd reuses the old state only
 * when GPU availability, frame size and record all match. The record is compared through a packed
 * byte form that KeepPackedForm stores and SameAsPrepared checks. A rebuild reads the record under
 * the optional lock and releases it. It then checks the frame size and the memory the layer list's
 * buffer plan would need before allocating any buffer. prepRefused_ tells a refused record or size
 * apart from an allocation failure.
 */
#include "render/RenderContextCore.h"

#include "gpu/CudaContext.h"
#include "log/Log.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {
std::size_t Pitch64(std::size_t bytes) {
    // Rounds up to a multiple of 64 bytes: 100 becomes 128, 64 stays 64 and 0 stays 0.
    return (bytes + 63) / 64 * 64;
}

// Bytes the preparation's buffers take for width x height with the given buffer counts.
std::size_t PlannedBytes(std::int32_t width, std::int32_t height, int workCount, int pCount) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const std::size_t pinned = (Pitch64(w * 2) + Pitch64(w)) * h;
    const std::size_t yuva = Pitch64(w * 4) * h;
    // Example: 1920 x 1080 with 2 work buffers and 1 persistent buffer. Transfer rows of 3840 +
    // 1920 bytes give 6,220,800. A YUVA row of 7680 bytes gives 8,294,400 per block. Blocks come
    // to 6,220,800 + 4 x 8,294,400 = 39,398,400, for a total of 45,619,200 bytes.
    const std::size_t blocks =
        (Pitch64(w * 2) + Pitch64(w)) * h +
        yuva * (1 + static_cast<std::size_t>(workCount) + static_cast<std::size_t>(pCount));
    return pinned + blocks;
}
} // namespace

bool CRenderContextCore::SameAsPrepared(const CVideoFilterParameter& parameter) {
    // Without a stored packed form, the comparison falls back to IsSame. A difference in packed
    // size alone already means a different record.
    if (!packedValid_)
        return parameter.IsSame(preparedParameter);
    const std::size_t size = parameter.GetPackedSize();
    if (size != preparedPacked_.size())
        return false;
    try {
        // livePacked_ is reused across frames, so once it has grown to this size, later calls do
        // not allocate.
        livePacked_.resize(size);
    } catch (const std::bad_alloc&) {
        return parameter.IsSame(preparedParameter);
    }
    if (!parameter.Pack(livePacked_.data(), size))
        return parameter.IsSame(preparedParameter);
    return std::memcmp(livePacked_.data(), preparedPacked_.data(), size) == 0;
}

void CRenderContextCore::KeepPackedForm(const CVideoFilterParameter& parameter) {
    // Cleared first, so a failed resize or Pack leaves SameAsPrepared on the IsSame path instead
    // of comparing stale bytes.
    packedValid_ = false;
    try {
        preparedPacked_.resize(parameter.GetPackedSize());
    } catch (const std::bad_alloc&) {
        return;
    }
    packedValid_ = parameter.Pack(preparedPacked_.data(), preparedPacked_.size());
}

CRenderContextCore::~CRenderContextCore() {
    FreeRenderState();
}

void CRenderContextCore::FreeRenderState() {
    layerList.reset();
    resources.reset();
    sourceCache.reset();
}

int CRenderContextCore::FreePrepared() {
    prepared = 0;
    FreeRenderState();
    return 1;
}

bool CRenderContextCore::PrepRnd(const CVideoFilterParameter& parameter, int fallback,
                                 std::int32_t width, std::int32_t height,
                                 platform::CriticalSection* recordLock) {
    // Reset on every call, so LastPrepRefused describes only this preparation.
    prepRefused_ = false;
    std::unique_lock<platform::CriticalSection> record;
    if (recordLock)
        record = std::unique_lock<platform::CriticalSection>(*recordLock);

    if (fallback == 0 && prepared) {
        // IsGpuActive is inverted to match the meaning of preparedWithoutGpu. If availability has
        // changed since preparation, the change is logged and the state is rebuilt.
        const std::int32_t withoutGpu = IsGpuActive() ? 0 : 1;
        if (withoutGpu != preparedWithoutGpu)
            LogWrite2(withoutGpu, preparedWithoutGpu, "CUDA<->CPU @PrepRnd", "E", __LINE__);
        else if (width == preparedWidth && height == preparedHeight && SameAsPrepared(parameter))
            return true;
    }

    if (!FreePrepared())
        LogWrite1(fallback, "FreePrepD @RndCtx:PrepRnd NG", "E", __LINE__);
    // Counts rebuilds only, because the reuse path above returns before this line.
    ++preparationCount;

    resources.reset(new (std::nothrow) CRenderResources());
    layerList.reset(new (std::nothrow) CLayerList());
    sourceCache.reset(new (std::nothrow) COrgImgCache());
    if (!resources || !layerList || !sourceCache) {
        LogWrite1(fallback, "new @RndCtx:PrepRnd NG", "E", __LINE__);
        FreeRenderState();
        return false;
    }

    if (!CreateLAndE(*layerList, parameter.layers, parameter.safeColor)) {
        LogWrite2(static_cast<std::int32_t>(parameter.safeColor), fallback,
                  "CreateL&E @RndCtx:PrepRnd NG", "E", __LINE__);
        // The record itself cannot be rendered; the GPU is not to blame.
        prepRefused_ = true;
        FreeRenderState();
        return false;
    }
    parameter.CopyTo(preparedParameter);
    KeepPackedForm(preparedParameter);
    prepared = 1;
    // The record lock covers only reading the record, that is, building the layer list and copying
    // the parameter. It is released before the size checks and buffer allocation. On the early
    // return above, the unique_lock destructor releases it.
    if (record.owns_lock())
        record.unlock();

    IHvxRenderInfo* info = RenderInfo();
    // Used only in the log lines below.
    const std::int32_t interlaced = info && info->GetVideoType() != kHvxProgressive ? 1 : 0;

    // A package decides how many buffers a preparation makes: refuse sizes that would take the
    // machine's memory rather than letting an allocation run away.
    int workCount = 0;
    int pCount = 0;
    bool refuse = false;
    // Checked in order: each side within 1..kMaxFrameSide, a buffer plan the layer list can give,
    // and the plan's byte total within kMemoryBudget. Any refusal frees the new state and sets
    // prepRefused_.
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) {
        LogWrite2(width, height, "FrameSize @RndCtx:PrepRnd NG", "E", __LINE__);
        refuse = true;
    } else if (!layerList->GetMaxWBufCnt(&workCount) || !layerList->DecidePBufIDs(&pCount)) {
        LogWrite1(fallback, "BufPlan @RndCtx:PrepRnd NG", "E", __LINE__);
        refuse = true;
    } else if (PlannedBytes(width, height, workCount, pCount) > kMemoryBudget) {
        LogWrite4(width, height, workCount, pCount, "MemBudget @RndCtx:PrepRnd NG", "E", __LINE__);
        refuse = true;
    }
    if (refuse) {
        prepared = 0;
        prepRefused_ = true;
        FreeRenderState();
        return false;
    }
    preparedWidth = width;
    preparedHeight = height;

    // Without a GPU, AllocMemNoCuda makes the buffers, and preparedWithoutGpu records this for the
    // reuse check on the next call.
    if (!IsGpuActive()) {
        if (AllocMemNoCuda(*resources, width, height, *layerList)) {
            preparedWithoutGpu = 1;
            return true;
        }
        LogWrite4(width, height, interlaced, fallback, "InitNoCuda @RndCtx:PrepRnd NG", "E",
                  __LINE__);
        prepared = 0;
        return false;
    }
    if (AllocMem(*resources, width, height, *layerList)) {
        preparedWithoutGpu = 0;
        return true;
    }
    // An allocation failure clears prepared but leaves prepRefused_ false, so the caller can tell
    // it apart from a refusal.
    LogWrite2(interlaced, fallback, "AllocBlks @RndCtx:PrepRnd NG", "E", __LINE__);
    prepared = 0;
    return false;
}
