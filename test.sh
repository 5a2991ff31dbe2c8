#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs the whole test
# suite (under a virtual X server, for the window tests), ending with CTest's
# summary. Extra arguments go to cmake's configure step, e.g. -DQVX_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build=${QVX_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j4
# -noreset: the server stays as it is between one test program and the next,
# never refusing the next while it resets after the last one left.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$build" --output-on-failure -j4
