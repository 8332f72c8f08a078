#include "effect/SubEffectFactory.h"

#include "model/EffectId.h"

#include <atomic>
#include <mutex>

namespace {
struct MakerTable {
    std::once_flag builtIn;
    std::atomic<SubEffectMaker> makers[kEffectIdEnd] = {};
};

MakerTable& Table() {
    static MakerTable table;
    return table;
}

// Set while the built-in classes register, so that their registrations do not wait for
// themselves.
thread_local bool registeringBuiltIn = false;

MakerTable& ReadyTable() {
    MakerTable& table = Table();
    if (!registeringBuiltIn)
        std::call_once(table.builtIn, [] {
            registeringBuiltIn = true;
            RegisterBuiltInSubEffects();
            registeringBuiltIn = false;
        });
    return table;
}
} // namespace

bool RegisterSubEffect(std::int32_t effectId, SubEffectMaker maker) {
    if (!IsKnownEffectId(effectId))
        return false;
    // Built-in classes go in first so that a test's registration is not overwritten later.
    ReadyTable().makers[effectId].store(maker);
    return true;
}

bool HasSubEffect(std::int32_t effectId) {
    return IsKnownEffectId(effectId) && ReadyTable().makers[effectId].load() != nullptr;
}

std::unique_ptr<CSubEffectInterface> MakeSubEffect(std::int32_t effectId) {
    if (!IsKnownEffectId(effectId))
        return nullptr;
    SubEffectMaker maker = ReadyTable().makers[effectId].load();
    return maker ? maker() : nullptr;
}
