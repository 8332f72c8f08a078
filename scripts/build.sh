#!/usr/bin/env bash
# Configures and builds the tree into build/ (Ninja, RelWithDebInfo): every target, or only
# the targets named as arguments (and what they depend on).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v nvcc >/dev/null && [ -x /usr/local/cuda/bin/nvcc ]; then
    export PATH="/usr/local/cuda/bin:$PATH"
fi
cmake --preset default >/dev/null
if (($#)); then
    cmake --build build -j"$(nproc)" --target "$@"
else
    cmake --build build -j"$(nproc)"
fi
