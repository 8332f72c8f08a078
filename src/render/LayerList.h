#pragma once
// CLayerList: the prepared layers of a render context, one CEffectList per enabled layer. Entry
// 0 is drawn first (bottom); the record's first enabled layer ends up last, on top.
#include "gpu/BufferPlan.h"
#include "render/EffectList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SLayerList;

class CLayerList final : public gpu::IBufferPlan {
public:
    CLayerList() = default;
    CLayerList(const CLayerList&) = delete;
    CLayerList& operator=(const CLayerList&) = delete;
    ~CLayerList() = default;

    // Work buffers of the largest single step of any layer.
    bool GetMaxWBufCnt(int* count) override;
    // Persistent-buffer identifiers of every operation, in list order; count gets their number.
    bool DecidePBufIDs(int* count) override;
    // Operation count of entry 0.
    bool GetSubECnt1stL(int* count) const;

    std::size_t Count() const { return lists_.size(); }
    CEffectList& At(std::size_t i) const { return *lists_[i]; }
    void Append(std::unique_ptr<CEffectList> list) { lists_.push_back(std::move(list)); }

    std::uint32_t safeColor = 0;

private:
    std::vector<std::unique_ptr<CEffectList>> lists_;
};

// Fills the list from the record's layers, last layer first; false after logging.
bool CreateLAndE(CLayerList& list, const SLayerList& layers, std::uint32_t safeColor);
