/*
 * Implements the parameter handling shared by effects. Listing, packing, unpacking, cloning and
 * key editing all start from GetMembers and walk its integer parameters first, then its floating
 * ones, in member order. That order is the packed layout, so Pack, Unpack and GetPackedSize must
 * keep it. Unpack reads either the current list or an older one from GetAllPrmOld and then
 * converts with ConvToCurrent. CloneEffect packs into a buffer and unpacks into an effect of the
 * same id.
 */
#include "model/Effect.h"

#include "log/Log.h"
#include "model/EffectCatalogue.h"
#include "model/PackedBytes.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Only members with a parameter of that type are listed; a member with both appears in both
// passes.
void CEffect::GetAllPrm(SParamLists& out) {
    SParamMembers members;
    GetMembers(members);
    for (const SParamMember& m : members.All())
        if (m.intParam)
            out.Add(*m.intParam);
    for (const SParamMember& m : members.All())
        if (m.floatParam)
            out.Add(*m.floatParam);
}

// No older layout is known here, so Unpack of an older version fails.
bool CEffect::GetAllPrmOld(SParamLists&, std::uint32_t) {
    return false;
}

bool CEffect::ConvToCurrent(std::uint32_t) {
    return false;
}

void CEffect::GetRows(SParamMembers& out) {
    GetMembers(out);
    // Only the first count members are sorted, and the sort is stable, so members on the same row
    // keep their member order.
    std::stable_sort(out.items.begin(), out.items.begin() + out.count,
                     [](const SParamMember& a, const SParamMember& b) {
                         return a.definition->row < b.definition->row;
                     });
}

void CEffect::SetUnsetToDefaults() {
    SParamMembers members;
    GetMembers(members);
    for (const SParamMember& m : members.All()) {
        // The unset marker is replaced with the definition's default, which the integer case
        // converts to int32.
        if (m.intParam && m.intParam->value == kUnsetInt)
            m.intParam->value = static_cast<std::int32_t>(m.definition->defaultValue);
        if (m.floatParam && m.floatParam->value == kUnsetFloat)
            m.floatParam->value = m.definition->defaultValue;
    }
}

SParamLists CEffect::Lists() const {
    SParamLists lists;
    // Listing hands out pointers for writing; the const callers only read through them.
    const_cast<CEffect*>(this)->GetAllPrm(lists);
    return lists;
}

std::size_t CEffect::GetPackedSize() const {
    const SParamLists lists = Lists();
    std::size_t size = kPackedHeaderSize;
    for (const SIntParam* p : lists.Ints())
        size += p->GetPackedSize();
    for (const SFloatParam* p : lists.Floats())
        size += p->GetPackedSize();
    return size;
}

bool CEffect::Pack(std::uint8_t*& cursor, std::size_t& left) const {
    const std::size_t size = GetPackedSize();
    // The whole record size is checked first, so a short buffer is refused before any byte is
    // written.
    if (left < size)
        return false;
    // The record begins with its own total size, then the effect id and the enabled flag.
    packed::Write<std::uint32_t>(cursor, left, static_cast<std::uint32_t>(size));
    packed::Write<std::int32_t>(cursor, left, effectId);
    packed::WriteFlag(cursor, left, enabled);
    const SParamLists lists = Lists();
    for (const SIntParam* p : lists.Ints())
        if (!p->Pack(cursor, left))
            return false;
    for (const SFloatParam* p : lists.Floats())
        if (!p->Pack(cursor, left))
            return false;
    return true;
}

bool CEffect::Unpack(const std::uint8_t*& cursor, std::size_t& left, std::uint32_t version) {
    // The size field is only checked against the bytes left; the parameters decide how many
    // bytes are consumed.
    std::int32_t recordSize = 0;
    // Peeked without advancing. A size of zero or less passes, while a size of 20 with 10 bytes
    // left is refused.
    if (left >= 4)
        std::memcpy(&recordSize, cursor, 4);
    if (left < 4 || (recordSize > 0 && static_cast<std::size_t>(recordSize) > left)) {
        LogWrite1(static_cast<std::int32_t>(left), "UnpackCEff @Effect:Unpack NG", "E", __LINE__);
        return false;
    }
    // Now moves past the size field; at least 4 bytes are known to be left.
    packed::Read(cursor, left, recordSize);
    if (!packed::Read(cursor, left, effectId) || !packed::ReadFlag(cursor, left, enabled)) {
        LogWrite1(static_cast<std::int32_t>(left), "UnpackCEff @Effect:Unpack NG", "E", __LINE__);
        return false;
    }

    SParamLists lists;
    // A version older than this effect's format reads the old parameter list and converts it
    // afterwards.
    const bool oldLayout = version < GetFormatVersion();
    if (oldLayout) {
        if (!GetAllPrmOld(lists, version)) {
            LogWrite1(static_cast<std::int32_t>(version), "GetAllPrmOld @Effect:Unpack NG", "E",
                      __LINE__);
            return false;
        }
    } else {
        GetAllPrm(lists);
    }

    for (std::size_t i = 0; i < lists.intCount; ++i) {
        if (!lists.ints[i]->Unpack(cursor, left)) {
            LogWrite3(static_cast<std::int32_t>(i), static_cast<std::int32_t>(lists.intCount),
                      static_cast<std::int32_t>(left), "UnpackParam I @Effect:Unpack NG", "E",
                      __LINE__);
            return false;
        }
    }
    for (std::size_t i = 0; i < lists.floatCount; ++i) {
        if (!lists.floats[i]->Unpack(cursor, left)) {
            LogWrite3(static_cast<std::int32_t>(i), static_cast<std::int32_t>(lists.floatCount),
                      static_cast<std::int32_t>(left), "UnpackParam F @Effect:Unpack NG", "E",
                      __LINE__);
            return false;
        }
    }

    // Conversion runs only after every old value has been read.
    if (oldLayout && !ConvToCurrent(version)) {
        LogWrite1(static_cast<std::int32_t>(version), "ConvToCurrent @Effect:Unpack NG", "E",
                  __LINE__);
        return false;
    }
    return true;
}

bool CEffect::CloneEffect(CEffect* destination) const {
    // An effect of another id is refused before anything is packed.
    if (!destination || destination->effectId != effectId)
        return false;
    const std::size_t size = GetPackedSize();
    std::vector<std::uint8_t> buffer(size);
    std::uint8_t* out = buffer.data();
    std::size_t room = size;
    if (!Pack(out, room))
        return false;
    const std::uint8_t* in = buffer.data();
    std::size_t left = size;
    // Read as the current layout, so keys keep their stored order.
    if (!destination->Unpack(in, left, kCurrentFormatVersion))
        return false;
    // The expanded state is not part of the packed record, so it is copied on its own.
    destination->expanded = expanded;
    return true;
}

std::unique_ptr<CEffect> CEffect::Duplicate() const {
    // Null for an id the catalogue cannot create, or when cloning fails.
    std::unique_ptr<CEffect> copy = CreateEffect(effectId);
    if (!copy || !CloneEffect(copy.get()))
        return nullptr;
    return copy;
}

void CEffect::RemoveSelectedKeys() {
    SParamLists lists;
    GetAllPrm(lists);
    for (SIntParam* p : lists.Ints()) {
        const std::int32_t r = p->RemoveSelectedKeys();
        // When the removal emptied the keys and gave a value back, the parameter becomes a plain
        // value with no keys and keyed false.
        if (r != kUnsetInt && p->keys.empty()) {
            p->value = r;
            p->keyed = false;
        }
    }
    for (SFloatParam* p : lists.Floats()) {
        const float r = p->RemoveSelectedKeys();
        if (r != kUnsetFloat && p->keys.empty()) {
            p->value = r;
            p->keyed = false;
        }
    }
}

void CEffect::ClearKeySelection() {
    SParamLists lists;
    GetAllPrm(lists);
    for (SIntParam* p : lists.Ints())
        p->ClearKeySelection();
    for (SFloatParam* p : lists.Floats())
        p->ClearKeySelection();
}

std::int32_t CEffect::LastKeyFrame() {
    SParamLists lists;
    GetAllPrm(lists);
    // Starts at 0, so with no keys or only negative frames the result is 0.
    std::int32_t last = 0;
    for (SIntParam* p : lists.Ints())
        last = std::max(last, p->LastKeyFrame());
    for (SFloatParam* p : lists.Floats())
        last = std::max(last, p->LastKeyFrame());
    return last;
}

double CEffect::KeyEndPosition() {
    SParamLists lists;
    GetAllPrm(lists);
    // Starts at 0.0, so an effect without later positions reports 0.0.
    double end = 0.0;
    // A NaN position from a package never wins the comparison.
    for (SIntParam* p : lists.Ints())
        if (const double e = p->KeyEndPosition(); e > end)
            end = e;
    for (SFloatParam* p : lists.Floats())
        if (const double e = p->KeyEndPosition(); e > end)
            end = e;
    return end;
}

void CEffect::RescaleKeys(float ratio) {
    SParamLists lists;
    GetAllPrm(lists);
    // The same ratio goes to every parameter of both types.
    for (SIntParam* p : lists.Ints())
        p->RescaleKeys(ratio);
    for (SFloatParam* p : lists.Floats())
        p->RescaleKeys(ratio);
}
