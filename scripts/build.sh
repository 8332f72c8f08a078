#!/usr/bin/env bash
# Configures and builds the tree with a CMake preset: "default" (build/, RelWithDebInfo, the
# real GPU backend when nvcc is found) unless another is named ("asan": build-asan/, under
# AddressSanitizer and UndefinedBehaviorSanitizer). Targets after the preset build only those.
#   build.sh                  everything in build/
#   build.sh asan             everything in build-asan/
#   build.sh default vmfx     only vmfx (and what it needs) in build/
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
if ! command -v nvcc >/dev/null && [ -x /usr/local/cuda/bin/nvcc ]; then
    export PATH="/usr/local/cuda/bin:$PATH"
fi
cmake --preset "$preset" >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build --preset "$preset" -j"$(nproc)" "${targets[@]}"
