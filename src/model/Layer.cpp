/*
 * Serializes a layer's effect chain to and from the packed record and forwards key queries and
 * edits to each effect. Pack checks room against GetPackedSize before writing. Unpack reads the
 * layer header, then rebuilds each effect by peeking its id in the bytes ahead, creating it
 * through CreateEffect and letting it read its own record. The key queries walk effects in chain
 * order and keep a maximum that starts at zero.
 */
#include "model/Layer.h"

#include "log/Log.h"
#include "model/EffectCatalogue.h"
#include "model/PackedBytes.h"

#include <cstring>

std::unique_ptr<SLayer> SLayer::CreateDefault() {
    auto layer = std::make_unique<SLayer>();
    // Only reservedFlag differs from a plain SLayer; the layer still starts enabled, expanded and
    // with no effects.
    layer->reservedFlag = true;
    return layer;
}

std::size_t SLayer::GetPackedSize() const {
    // The 6-byte header plus each effect's record: effects of 40 and 60 bytes give 106.
    std::size_t size = kPackedHeaderSize;
    for (const auto& effect : effects)
        size += effect->GetPackedSize();
    return size;
}

bool SLayer::Pack(std::uint8_t*& cursor, std::size_t& left) const {
    const std::size_t size = GetPackedSize();
    // The whole layer is checked before anything is written, so a short buffer leaves cursor and
    // left untouched.
    if (left < size) {
        LogWrite2(static_cast<std::int32_t>(left), static_cast<std::int32_t>(size),
                  "size 1 @SLay:Pack NG", "E", __LINE__);
        return false;
    }
    packed::WriteFlag(cursor, left, enabled);
    packed::WriteFlag(cursor, left, reservedFlag);
    packed::Write<std::int32_t>(cursor, left, static_cast<std::int32_t>(effects.size()));
    for (const auto& effect : effects) {
        const std::size_t effectSize = effect->GetPackedSize();
        // Rechecked per effect; a failure here or inside effect->Pack returns false with part of
        // the layer already written.
        if (left < effectSize) {
            LogWrite2(static_cast<std::int32_t>(left), static_cast<std::int32_t>(effectSize),
                      "size 2 @SLay:Pack NG", "E", __LINE__);
            return false;
        }
        if (!effect->Pack(cursor, left)) {
            LogWrite("size 3 @SLay:Pack NG", "E", __LINE__);
            return false;
        }
    }
    return true;
}

bool SLayer::Unpack(const std::uint8_t*& cursor, std::size_t& left, std::uint32_t version) {
    if (!packed::ReadFlag(cursor, left, enabled)) {
        LogWrite("size 1 @SLay:UnPck NG", "E", __LINE__);
        return false;
    }
    if (!packed::ReadFlag(cursor, left, reservedFlag)) {
        LogWrite("size 2 @SLay:UnPck NG", "E", __LINE__);
        return false;
    }
    std::int32_t count = 0;
    if (!packed::Read(cursor, left, count)) {
        LogWrite("size 3 @SLay:UnPck NG", "E", __LINE__);
        return false;
    }
    // Effects are made one at a time as their bytes turn up, so a large count costs nothing.
    for (std::int32_t i = 0; i < count; ++i) {
        // The id is read from bytes 4 to 7 of the effect's record without moving the cursor, so
        // the effect's own Unpack reads those bytes again.
        if (left < 8) {
            LogWrite2(i, static_cast<std::int32_t>(left), "Peek @SLay:UnPck NG", "E", __LINE__);
            return false;
        }
        std::int32_t id = 0;
        std::memcpy(&id, cursor + 4, sizeof id);
        std::unique_ptr<CEffect> effect = CreateEffect(id);
        if (!effect) {
            LogWrite1(id, "GetInstance @SLay:UnPck NG", "E", __LINE__);
            return false;
        }
        if (!effect->Unpack(cursor, left, version)) {
            LogWrite3(i, id, static_cast<std::int32_t>(left), "Unpack @SLay:UnPck NG", "E",
                      __LINE__);
            return false;
        }
        // Effects are appended after any the layer already holds.
        effects.push_back(std::move(effect));
    }
    return true;
}

void SLayer::ClearKeySelection() {
    for (const auto& effect : effects)
        effect->ClearKeySelection();
}

std::int32_t SLayer::LastKeyFrame() {
    // An empty layer, or one whose keys all sit at frame 0 or below, gives 0.
    std::int32_t last = 0;
    for (const auto& effect : effects)
        if (const std::int32_t f = effect->LastKeyFrame(); f > last)
            last = f;
    return last;
}

double SLayer::KeyEndPosition() {
    double end = 0.0;
    for (const auto& effect : effects)
        if (const double e = effect->KeyEndPosition(); e > end)
            end = e;
    return end;
}

void SLayer::RescaleKeys(float ratio) {
    for (const auto& effect : effects)
        effect->RescaleKeys(ratio);
}
