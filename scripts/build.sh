#!/usr/bin/env bash
# Configures and builds the tree with a CMake preset: "default" (build/, RelWithDebInfo, the
# real GPU backend when nvcc is found) unless another is named ("asan": build-asan/, under
# AddressSanitizer and UndefinedBehaviorSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
if ! command -v nvcc >/dev/null && [ -x /usr/local/cuda/bin/nvcc ]; then
    export PATH="/usr/local/cuda/bin:$PATH"
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
