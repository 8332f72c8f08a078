#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs vmfx on its built-in default.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec build/bin/vmfx "$@"
