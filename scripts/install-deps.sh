#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the main job need and is missing.
# Run as root on Debian 12.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkgconf binutils file
    qt6-base-dev qt6-svg-dev libtbb-dev libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
    fonts-dejavu-core fonts-noto-cjk
    # The frei0r adapter: its header, and the real hosts its tests run.
    frei0r-plugins-dev ffmpeg melt
    # A real X server for looking at vmfx-studio (scripts/studio-screenshot.sh).
    xvfb
    gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The CUDA toolkit is not a Debian package here; without nvcc the build keeps the software
# GPU and the CPU path.
if ! command -v nvcc >/dev/null && [ -x /usr/local/cuda/bin/nvcc ]; then
    echo "Found the CUDA toolkit at /usr/local/cuda"
fi
