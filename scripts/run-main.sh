#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs vmfx on its built-in default: the
# plug-in's description, then the sample title rendered through preset 5 at 1920 x 1080 into
# out/ with a contact sheet. Arguments, when given, go to vmfx instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only what the job runs: vmfx, which brings the plug-in and its GPU runtime file along.
bash scripts/build.sh default vmfx
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if (($#)); then
    exec build/bin/vmfx "$@"
fi
build/bin/vmfx info
exec build/bin/vmfx render --output out --force
