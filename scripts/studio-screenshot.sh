#!/usr/bin/env bash
# Starts vmfx-studio in a virtual X server (Xvfb) on preset 5 with the effect's settings
# window open beside the main window, and saves a screenshot of the screen.
# Usage: scripts/studio-screenshot.sh [out.png] [more vmfx-studio options]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-out/studio.png}"
shift || true
studio=build/bin/vmfx-studio
[ -x "$studio" ] || { echo "build vmfx-studio first: cmake --build build --target vmfx-studio" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing: bash scripts/install-deps.sh" >&2; exit 1; }
mkdir -p "$(dirname "$out")"

# A display number nobody uses.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 2200x1300x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

DISPLAY=":$display" QT_QPA_PLATFORM=xcb VMFX_STUDIO_TIMING=1 \
    timeout 120 "$studio" --preset 5 --frame 12 --edit --screenshot "$out" "$@"
echo "Screenshot: $out"
