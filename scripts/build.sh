#!/usr/bin/env bash
# Configures and builds the tree into build/ (Ninja, RelWithDebInfo).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v nvcc >/dev/null && [ -x /usr/local/cuda/bin/nvcc ]; then
    export PATH="/usr/local/cuda/bin:$PATH"
fi
cmake --preset default >/dev/null
cmake --build build -j"$(nproc)"
