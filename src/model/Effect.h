#pragma once
// CEffect: base of the twelve effect definitions. An effect is a fixed set of keyframed
// parameters plus its identifier and flags; this base packs, reads and copies it.
#include "model/EffectId.h"
#include "model/FormatVersion.h"
#include "model/ParamLists.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CEffectDialog;

class CEffect {
public:
    virtual ~CEffect() = default;
    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;

    // The class's parameters in member order, each with its definition.
    virtual void GetMembers(SParamMembers& out) = 0;
    // The parameters in packing order: integers, then floats, each group in member order.
    virtual void GetAllPrm(SParamLists& out);
    // Version of this class's parameter layout.
    virtual std::uint32_t GetFormatVersion() const { return kFormatVersion100; }
    // Lists of an older layout for a package of that version; false when there is none.
    virtual bool GetAllPrmOld(SParamLists& out, std::uint32_t version);
    // Converts parameters read through GetAllPrmOld into the current ones.
    virtual bool ConvToCurrent(std::uint32_t version);

    // Parameters in the order of their panel rows.
    void GetRows(SParamMembers& out);
    // Gives every parameter still at its unset value the catalogue default.
    void SetUnsetToDefaults();

    std::size_t GetPackedSize() const;
    // Writes the effect record; false when fewer bytes are left than its size.
    bool Pack(std::uint8_t*& cursor, std::size_t& left) const;
    // Reads an effect record written with the given record version (logs its failures).
    bool Unpack(const std::uint8_t*& cursor, std::size_t& left, std::uint32_t version);
    // Copies enabled, the parameters with their keys in stored order, and expanded into an
    // effect of the same identifier; false for a missing or different destination.
    bool CloneEffect(CEffect* destination) const;
    // A new effect of this identifier holding a copy of this one, or null.
    std::unique_ptr<CEffect> Duplicate() const;

    // Deletes selected keys; a parameter left without keys takes the value of its last
    // deleted key as its static value.
    void RemoveSelectedKeys();
    void ClearKeySelection();
    std::int32_t LastKeyFrame();
    double KeyEndPosition();
    void RescaleKeys(float ratio);

    // Identifier 1..12.
    std::int32_t effectId = 0;
    bool enabled = true;
    // A row panel must be made for this effect; not packed.
    bool panelMark = true;
    // 1 = the effect's panel shows its parameter rows; not packed.
    std::int32_t expanded = 1;
    // The effect's row panel, owned by the settings window.
    CEffectDialog* panel = nullptr;

    // Effect record before its parameters: size, effectId, enabled.
    static constexpr std::size_t kPackedHeaderSize = 9;

protected:
    CEffect() = default;

private:
    SParamLists Lists() const;
};
