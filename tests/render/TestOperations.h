#pragma once
// Image operations of the tests' own, registered for effect identifiers whose real operations
// may not exist yet. Each runs a simple per-pixel rule as a kernel on the software device or as a
// row loop on the CPU, through the same routine, so GPU and CPU renders must agree exactly.
#include "effect/SubEffectInterface.h"

#include <atomic>
#include <cstdint>

namespace rendertest {

// What the operations saw, for the tests to read through the module's hooks.
struct SOperationRecord {
    std::atomic<int> renderCalls{0};
    std::atomic<double> lastDivisor{0.0};
    std::atomic<int> lastFrame{-1};
    std::atomic<int> fieldModeMask{0};
    // Persistent-buffer identifiers in order of claiming (-1 unused).
    std::atomic<int> pBufIds[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::atomic<int> pBufClaims{0};
};
SOperationRecord& Record();

// Identifiers: Move (1) copies and records the pass, Opacity (5) halves the opacity, Mask (7)
// halves it through its three work buffers, Motion Blur (10) halves it into a persistent buffer,
// Wave (11) copies slowly.
void RegisterTestOperations();

} // namespace rendertest
