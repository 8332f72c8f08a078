#!/usr/bin/env bash
# ThreadSanitizer run of the settings window's apply-while-rendering test: builds the module
# and the window tests with -fsanitize=thread into build-tsan/ and runs the one test pinned to
# one CPU. On one CPU the parallel-loop runtime starts no worker threads; Debian's oneTBB (and
# Qt) are not instrumented, so with workers it reports races inside them that are not ours.
# Exits non-zero when the test fails or ThreadSanitizer reports anything.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVMFX_WITH_CUDA=OFF -DVMFX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
# The build runs instrumented tools (the preset thumbnails) on several threads of the
# uninstrumented libraries; only the test's report counts.
TSAN_OPTIONS="report_bugs=0" cmake --build build-tsan -j2 --target VantorelMotionFX ui_tests
export QT_QPA_PLATFORM=offscreen VMFX_BIN_DIR="$PWD/build-tsan/bin"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
taskset -c 0 build-tsan/bin/ui_tests \
    --gtest_filter='SettingsWindowTest.ApplyingWhileRenderingNeverTearsTheRecord'
