/*
 * Converts the filter record to and from its package: a version word, the safe-colour word, then
 * the layer list's own packed form. Pack always writes the current version, whatever the version
 * member holds. Unpack accepts the two known versions, hands the word on to the layer reader and
 * afterwards marks the record current. IsSame compares by packing both records, so it sees exactly
 * what a package would hold.
 */
#include "model/VideoFilterParameter.h"

#include "log/Log.h"
#include "model/PackedBytes.h"

#include <cstring>
#include <memory>
#include <new>

std::size_t CVideoFilterParameter::GetPackedSize() const {
    return kPackedHeaderSize + layers.GetPackedSize();
}

bool CVideoFilterParameter::Pack(std::uint8_t* buffer, std::size_t size) const {
    const std::size_t expected = GetPackedSize();
    // The exact size match, together with the leftover check below, makes the layer list write
    // precisely the bytes GetPackedSize promised.
    if (size != expected) {
        LogWrite2(static_cast<std::int32_t>(expected), static_cast<std::int32_t>(size),
                  "size 1 @VFPrm:Pack NG", "E", __LINE__);
        return false;
    }
    std::uint8_t* cursor = buffer;
    std::size_t left = size;
    packed::Write<std::uint32_t>(cursor, left, kCurrentFormatVersion);
    packed::Write<std::uint32_t>(cursor, left, safeColor);
    if (!layers.Pack(cursor, left)) {
        LogWrite1(static_cast<std::int32_t>(left), "Pack @VFPrm:Pack NG", "E", __LINE__);
        return false;
    }
    if (left != 0) {
        LogWrite1(static_cast<std::int32_t>(left), "size 2 @VFPrm:Pack NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CVideoFilterParameter::Unpack(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes || size < 4) {
        LogWrite1(static_cast<std::int32_t>(size), "size 1 @VFPrm:UnPack NG", "E", __LINE__);
        return false;
    }
    const std::uint8_t* cursor = bytes;
    std::size_t left = size;
    std::uint32_t word = 0;
    packed::Read(cursor, left, word);

    bool ok = false;
    // Any other word, a newer one included, is rejected, and the record is then reset to one
    // default layer.
    if (word != kFormatVersion100 && word != kFormatVersion101) {
        LogWrite2(static_cast<std::int32_t>(kCurrentFormatVersion), static_cast<std::int32_t>(word),
                  "Version Mismatch", "E", __LINE__);
    } else {
        if (left < 4) {
            LogWrite1(static_cast<std::int32_t>(size - 4), "size 2 @VFPrm:UnPack NG", "E",
                      __LINE__);
            return false;
        }
        // safeColor is stored before the layers are read. It keeps the package's value even when
        // the layers then fail and the record is reset.
        packed::Read(cursor, left, safeColor);

        // Read into a list of its own, so the record only ever holds a whole package's
        // layers or the default layer.
        SLayerList read;
        // The word goes with the bytes so the layer list reads that version's layout, since a
        // version-100 package holds Move in its integer form.
        ok = read.Unpack(cursor, left, word);
        if (!ok)
            LogWrite1(static_cast<std::int32_t>(left), "unpack @VFPrm:UnPack NG", "E", __LINE__);
        // Bytes left after the layers mean the package does not end where its layers do, which
        // also fails it.
        if (left != 0) {
            LogWrite1(static_cast<std::int32_t>(left), "size 3 @VFPrm:UnPack NG", "E", __LINE__);
            ok = false;
        }
        if (ok) {
            layers.ClearLayers();
            layers = std::move(read);
        }
    }
    if (!ok)
        ResetToDefault();
    // This is set on success and failure alike, so a record read from an older package packs as
    // current from then on.
    version = kCurrentFormatVersion;
    return ok;
}

bool CVideoFilterParameter::IsSame(const CVideoFilterParameter& other) const {
    // Different packed sizes can never give equal bytes, so no buffers are made. A failed
    // allocation or pack also answers false. Because Pack writes the current version constant,
    // records differing only in version compare equal.
    const std::size_t size = GetPackedSize();
    if (size != other.GetPackedSize())
        return false;
    std::unique_ptr<std::uint8_t[]> mine(new (std::nothrow) std::uint8_t[size]);
    if (!mine) {
        LogWrite1(static_cast<std::int32_t>(size), "malloc 1 @VFPrm:IsSame NG", "E", __LINE__);
        return false;
    }
    std::unique_ptr<std::uint8_t[]> theirs(new (std::nothrow) std::uint8_t[size]);
    if (!theirs) {
        LogWrite1(static_cast<std::int32_t>(size), "malloc 2 @VFPrm:IsSame NG", "E", __LINE__);
        return false;
    }
    if (!Pack(mine.get(), size)) {
        LogWrite("pack 1 @VFPrm:IsSame NG", "E", __LINE__);
        return false;
    }
    if (!other.Pack(theirs.get(), size)) {
        LogWrite("pack 2 @VFPrm:IsSame NG", "E", __LINE__);
        return false;
    }
    return std::memcmp(mine.get(), theirs.get(), size) == 0;
}

void CVideoFilterParameter::ResetToDefault() {
    version = kCurrentFormatVersion;
    layers.ClearLayers();
    layers.layers.push_back(SLayer::CreateDefault());
}

void CVideoFilterParameter::SetDefaultRecord() {
    safeColor = 0;
    ResetToDefault();
}

void CVideoFilterParameter::CopyTo(CVideoFilterParameter& destination) const {
    if (&destination == this)
        return;
    destination.version = version;
    destination.safeColor = safeColor;
    layers.CopyLayersTo(destination.layers);
}
