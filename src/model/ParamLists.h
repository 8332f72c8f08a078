#pragma once
// Pointer lists over an effect's parameters. They point into the effect, live only while it
// is used and have fixed room, so listing parameters never allocates.
#include "model/KeyedParam.h"
#include "model/ParamDefinition.h"

#include <array>
#include <cstddef>
#include <span>

// Packing order: integer parameters, then float parameters.
struct SParamLists {
    static constexpr std::size_t kCapacity = 8;

    void Add(SIntParam& p) { ints[intCount++] = &p; }
    void Add(SFloatParam& p) { floats[floatCount++] = &p; }
    std::span<SIntParam* const> Ints() const { return {ints.data(), intCount}; }
    std::span<SFloatParam* const> Floats() const { return {floats.data(), floatCount}; }

    std::array<SIntParam*, kCapacity> ints{};
    std::size_t intCount = 0;
    std::array<SFloatParam*, kCapacity> floats{};
    std::size_t floatCount = 0;
};

// One parameter with its definition; exactly one of the two pointers is set.
struct SParamMember {
    const SParamDefinition* definition = nullptr;
    SIntParam* intParam = nullptr;
    SFloatParam* floatParam = nullptr;
};

// Parameters in member order (or row order, see CEffect::GetRows).
struct SParamMembers {
    static constexpr std::size_t kCapacity = 12;

    void Add(const SParamDefinition& d, SIntParam& p) { items[count++] = {&d, &p, nullptr}; }
    void Add(const SParamDefinition& d, SFloatParam& p) { items[count++] = {&d, nullptr, &p}; }
    std::span<const SParamMember> All() const { return {items.data(), count}; }
    std::size_t Size() const { return count; }
    const SParamMember& operator[](std::size_t i) const { return items[i]; }

    std::array<SParamMember, kCapacity> items{};
    std::size_t count = 0;
};
