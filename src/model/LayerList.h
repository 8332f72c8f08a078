#pragma once
// SLayerList: the record's layers; the first layer of the list is drawn on top.
#include "model/Layer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SLayerList {
    SLayerList() = default;
    SLayerList(SLayerList&&) noexcept = default;
    SLayerList& operator=(SLayerList&&) noexcept = default;
    SLayerList(const SLayerList&) = delete;
    SLayerList& operator=(const SLayerList&) = delete;

    std::size_t GetPackedSize() const;
    // left must equal GetPackedSize() (logs its failures).
    bool Pack(std::uint8_t*& cursor, std::size_t& left) const;
    // Appends the layers read; the list must use up every byte left (logs its failures).
    bool Unpack(const std::uint8_t*& cursor, std::size_t& left, std::uint32_t version);
    // Replaces the destination's layers by deep copies of these, keys in stored order.
    void CopyLayersTo(SLayerList& destination) const;
    void ClearLayers();

    void ClearKeySelection();
    // Frame of the latest key in every layer: the record's total length.
    std::int32_t LastKeyFrame();
    double KeyEndPosition();
    // Rescales every key so that the latest lands on length (1..5184000). Without any key
    // position beyond 0 there is nothing to scale and the keys stay as they are.
    void SetTotalLength(std::int32_t length);

    std::size_t Size() const { return layers.size(); }
    SLayer& operator[](std::size_t i) const { return *layers[i]; }

    std::vector<std::unique_ptr<SLayer>> layers;
};
