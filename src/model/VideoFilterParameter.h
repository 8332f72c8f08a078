#pragma once
// CVideoFilterParameter: everything a filter instance remembers, and its packed form (the
// package the editor stores in its project).
#include "model/FormatVersion.h"
#include "model/LayerList.h"

#include <cstddef>
#include <cstdint>

class CVideoFilterParameter {
public:
    CVideoFilterParameter() = default;
    CVideoFilterParameter(CVideoFilterParameter&&) noexcept = default;
    CVideoFilterParameter& operator=(CVideoFilterParameter&&) noexcept = default;
    CVideoFilterParameter(const CVideoFilterParameter&) = delete;
    CVideoFilterParameter& operator=(const CVideoFilterParameter&) = delete;

    // Version, safe colour and layer count, then the layer records.
    std::size_t GetPackedSize() const;
    // size must equal GetPackedSize(). A failed pack leaves the buffer partly written.
    bool Pack(std::uint8_t* buffer, std::size_t size) const;
    // Reads a package. Too short to hold the two leading words: false, record untouched.
    // Any later failure: false, and the record holds one default layer.
    bool Unpack(const std::uint8_t* bytes, std::size_t size);
    // True when both records pack to identical bytes.
    bool IsSame(const CVideoFilterParameter& other) const;
    // version current, the layers replaced by one default layer; safeColor kept.
    void ResetToDefault();
    // The record of a new instance: also Safe Color off.
    void SetDefaultRecord();
    // Deep copy of version, safe colour and layers into destination.
    void CopyTo(CVideoFilterParameter& destination) const;

    std::uint32_t version = kCurrentFormatVersion;
    // 1 = cut the rendered result to safe colours.
    std::uint32_t safeColor = 0;
    SLayerList layers;

    // version, safeColor.
    static constexpr std::size_t kPackedHeaderSize = 8;
};
