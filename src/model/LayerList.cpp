/*
 * Packs and unpacks the layer list as a 4-byte layer count followed by each layer's record,
 * deep-copies it into another list and passes key queries and length changes to every layer. Pack
 * and Unpack both require the buffer to match the list byte for byte. SetTotalLength derives one
 * scale from KeyEndPosition and applies it to every layer.
 */
#include "model/LayerList.h"

#include "log/Log.h"
#include "model/EffectCatalogue.h"
#include "model/PackedBytes.h"
#include "model/SaturatingConvert.h"

std::size_t SLayerList::GetPackedSize() const {
    std::size_t size = 4;
    for (const auto& layer : layers)
        size += layer->GetPackedSize();
    return size;
}

bool SLayerList::Pack(std::uint8_t*& cursor, std::size_t& left) const {
    // Equality, not just room: a larger buffer fails too, and the check after the loop confirms
    // the layers wrote exactly what GetPackedSize promised.
    if (left != GetPackedSize()) {
        LogWrite("size 1 @SLL:Pack NG", "E", __LINE__);
        return false;
    }
    packed::Write<std::int32_t>(cursor, left, static_cast<std::int32_t>(layers.size()));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i]->Pack(cursor, left)) {
            LogWrite2(static_cast<std::int32_t>(i), static_cast<std::int32_t>(left),
                      "CreatePack @SLL:Pack NG", "E", __LINE__);
            return false;
        }
    }
    if (left != 0) {
        LogWrite("size 2 @SLL:Pack NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool SLayerList::Unpack(const std::uint8_t*& cursor, std::size_t& left, std::uint32_t version) {
    std::int32_t count = 0;
    if (!packed::Read(cursor, left, count)) {
        LogWrite("size 1 @SLL:UnPack NG", "E", __LINE__);
        return false;
    }
    // Layers are made one at a time as their bytes turn up; a negative count reads none.
    for (std::int32_t i = 0; i < count; ++i) {
        auto layer = std::make_unique<SLayer>();
        // A layer that fails is destroyed here, but layers read before it stay in the list.
        if (!layer->Unpack(cursor, left, version)) {
            LogWrite2(i, static_cast<std::int32_t>(left), "Unpack @SLL:UnPack NG", "E", __LINE__);
            return false;
        }
        layers.push_back(std::move(layer));
    }
    // Bytes left after the last layer mean the count and the data disagree, so the read fails even
    // though every layer parsed.
    if (left != 0) {
        LogWrite("size 2 @SLL:UnPack NG", "E", __LINE__);
        return false;
    }
    return true;
}

void SLayerList::CopyLayersTo(SLayerList& destination) const {
    destination.ClearLayers();
    destination.layers.reserve(layers.size());
    for (const auto& source : layers) {
        // panel is not copied and stays null in the copy; panelMark and expanded are carried over.
        auto layer = std::make_unique<SLayer>();
        layer->enabled = source->enabled;
        layer->reservedFlag = source->reservedFlag;
        layer->panelMark = source->panelMark;
        layer->expanded = source->expanded;
        layer->effects.reserve(source->effects.size());
        for (const auto& effect : source->effects)
            if (std::unique_ptr<CEffect> copy = effect->Duplicate())
                layer->effects.push_back(std::move(copy));
        destination.layers.push_back(std::move(layer));
    }
}

void SLayerList::ClearLayers() {
    for (auto& layer : layers)
        layer->effects.clear();
    layers.clear();
}

void SLayerList::ClearKeySelection() {
    for (const auto& layer : layers)
        layer->ClearKeySelection();
}

std::int32_t SLayerList::LastKeyFrame() {
    std::int32_t last = 0;
    for (const auto& layer : layers)
        if (const std::int32_t f = layer->LastKeyFrame(); f > last)
            last = f;
    return last;
}

double SLayerList::KeyEndPosition() {
    double end = 0.0;
    for (const auto& layer : layers)
        if (const double e = layer->KeyEndPosition(); e > end)
            end = e;
    return end;
}

void SLayerList::SetTotalLength(std::int32_t length) {
    const double end = KeyEndPosition();
    // 0.0 means no layer has a key position beyond 0, since every maximum starts at 0; returning
    // here avoids dividing by it.
    if (end == 0.0)
        return;
    // Example: length 300 with the latest key at 150.0 gives a ratio of 2.0, passed to every
    // layer.
    const float ratio = NarrowToFloat(static_cast<double>(static_cast<float>(length)) / end);
    for (const auto& layer : layers)
        layer->RescaleKeys(ratio);
}
