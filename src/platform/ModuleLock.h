#pragma once
// The module's count of live objects: the library reports itself busy while any lives.
#include <cstdint>

namespace platform {
void ModuleLock();
void ModuleUnlock();
std::int32_t ModuleLockCount();

// Holds one module lock for the lifetime of the owning object.
class ScopedModuleLock {
public:
    ScopedModuleLock() { ModuleLock(); }
    ~ScopedModuleLock() { ModuleUnlock(); }
    ScopedModuleLock(const ScopedModuleLock&) : ScopedModuleLock() {}
    ScopedModuleLock& operator=(const ScopedModuleLock&) { return *this; }
};
} // namespace platform
