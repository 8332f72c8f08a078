#include "host/AbiGuard.h"

#include "log/Log.h"

#include <cstdio>
#include <new>

namespace host {
HRESULT FailureFromException(const char* place, int line) noexcept {
    bool outOfMemory = false;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (...) {
    }
    // A fixed buffer: the report must not need the memory that just ran out.
    char message[128];
    std::snprintf(message, sizeof message, "%s %s NG", outOfMemory ? "NoMem" : "Exception",
                  place ? place : "");
    LogWrite(message, "E", line);
    return outOfMemory ? E_OUTOFMEMORY : E_FAIL;
}
} // namespace host
