/*
 * Reports at run time whether the processor supports SSE4.2.
 */
#pragma once

namespace platform {
inline bool CpuSupportsSse42() {
    return __builtin_cpu_supports("sse4.2");
}
} // namespace platform
