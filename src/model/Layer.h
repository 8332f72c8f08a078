#pragma once
// SLayer: one layer of the record, an ordered chain of effects applied in array order.
#include "model/Effect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CLayerDialog;

struct SLayer {
    // The layer present in a new record: like a user-added layer but with reservedFlag set.
    static std::unique_ptr<SLayer> CreateDefault();

    std::size_t GetPackedSize() const;
    // Writes the layer record (logs its failures).
    bool Pack(std::uint8_t*& cursor, std::size_t& left) const;
    // Reads a layer record of the given record version (logs its failures). Effects read
    // before a failure stay in the layer; the caller discards the layer.
    bool Unpack(const std::uint8_t*& cursor, std::size_t& left, std::uint32_t version);

    void ClearKeySelection();
    std::int32_t LastKeyFrame();
    double KeyEndPosition();
    void RescaleKeys(float ratio);

    bool enabled = true;
    // Stored, copied and packed, never read for behaviour.
    bool reservedFlag = false;
    // A row panel must be made for this layer; not packed.
    bool panelMark = true;
    std::vector<std::unique_ptr<CEffect>> effects;
    // 1 = the layer's panel shows its effects; not packed.
    std::int32_t expanded = 1;
    // The layer's row panel, owned by the settings window.
    CLayerDialog* panel = nullptr;

    // Layer record before its effects: enabled, reservedFlag, effect count.
    static constexpr std::size_t kPackedHeaderSize = 6;
};
