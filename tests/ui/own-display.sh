#!/usr/bin/env bash
# Runs one test program on an X server of its own, so that tests which give
# no real input can run beside the ones that share the suite's screen,
# pointer and keyboard. Listing the tests needs no server.
set -euo pipefail
for arg in "$@"; do
    if [[ $arg == --gtest_list_tests ]]; then
        exec "$@"
    fi
done
number=$(mktemp)
# The server picks a free display itself and writes its number once it is ready.
# -noreset: no reset (and refused connections) between one client and the next.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$number"' EXIT
for _ in $(seq 200); do
    [[ -s $number ]] && break
    kill -0 "$server" 2>/dev/null || { echo "own-display: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
[[ -s $number ]] || { echo "own-display: Xvfb gave no display" >&2; exit 1; }
DISPLAY=":$(head -n1 "$number")" "$@"
