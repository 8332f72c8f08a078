#pragma once
// No C++ exception may leave the plug-in: the editor calls across a C-style ABI and cannot
// catch one. Every export and interface operation that can throw ends in a handler
//
//     HRESULT CVideoFilter::Operation(...) try { ... } catch (...) {
//         return host::FailureFromException("@VF:Op", __LINE__);
//     }
//
// which logs what was caught and turns it into the status code the editor understands.
#include "platform/HResult.h"

namespace host {
// Call only inside a catch handler. Logs "NoMem <place> NG" for a failed allocation and gives
// E_OUTOFMEMORY, logs "Exception <place> NG" for anything else and gives E_FAIL. Never throws.
HRESULT FailureFromException(const char* place, int line) noexcept;
} // namespace host
