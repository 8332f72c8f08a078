/*
 * Wraps dlopen, dlsym and dlclose around one owned handle. Open closes any earlier library before
 * loading. Symbol looks names up in the library that is open. The destructor and move assignment
 * close whatever is held, and a move leaves the source null, so each handle is closed only by its
 * last owner.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace platform {
DynamicLibrary::~DynamicLibrary() {
    Close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), lastError_(std::move(other.lastError_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        lastError_ = std::move(other.lastError_);
    }
    return *this;
}

bool DynamicLibrary::Open(const std::string& path) {
    Close();
    // RTLD_LOCAL keeps one plug-in's symbols from resolving another's.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = dlerror();
        lastError_ = error ? error : "dlopen failed";
        return false;
    }
    // A successful open clears the text left by an earlier failure.
    lastError_.clear();
    return true;
}

void DynamicLibrary::Close() {
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::Symbol(const char* name) {
    if (!handle_)
        return nullptr;
    // Clears any pending loader error first, so the dlerror read after a null result describes
    // this lookup.
    dlerror();
    void* symbol = dlsym(handle_, name);
    // A found symbol leaves lastError_ as it was.
    if (!symbol) {
        const char* error = dlerror();
        lastError_ = error ? error : "symbol not found";
    }
    return symbol;
}
} // namespace platform
