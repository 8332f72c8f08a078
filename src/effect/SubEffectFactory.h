#pragma once
// Makes the image operation of an effect identifier (1..12). Each operation class registers a
// maker for its identifiers; the built-in classes are listed in effect/SubEffectTable.cpp:
//
//     RegisterSubEffect(kEffectMove, &MakeSubEffectOf<CSubEffect_Move>);
//
// Tests may register their own classes (a later registration replaces an earlier one).
#include "effect/SubEffectInterface.h"

#include <cstdint>
#include <memory>
#include <new>

using SubEffectMaker = std::unique_ptr<CSubEffectInterface> (*)();

template <class T> std::unique_ptr<CSubEffectInterface> MakeSubEffectOf() {
    return std::unique_ptr<CSubEffectInterface>(new (std::nothrow) T());
}

// False for an identifier outside 1..12. A null maker removes the registration.
bool RegisterSubEffect(std::int32_t effectId, SubEffectMaker maker);
// True when an operation class is registered for the identifier.
bool HasSubEffect(std::int32_t effectId);
// A new operation, or null when the identifier has no class (or memory ran out).
std::unique_ptr<CSubEffectInterface> MakeSubEffect(std::int32_t effectId);

// Registers the operation classes built into the library; called once before the first use.
void RegisterBuiltInSubEffects();
