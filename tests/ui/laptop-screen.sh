#!/usr/bin/env bash
# Runs one test program on a 1366 x 768 screen of its own, the commonest
# laptop's, under a window manager, so that windows get title bars and
# borders and the work area is what a desktop reports. Listing the tests
# needs no server.
set -euo pipefail
for arg in "$@"; do
    if [[ $arg == --gtest_list_tests ]]; then
        exec "$@"
    fi
done
number=$(mktemp)
config=$(mktemp -d)
# -noreset: a server resets when its last client leaves, and a window
# manager connecting just as the first xprop below leaves was refused.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp -noreset 3>"$number" 2>/dev/null &
server=$!
manager=""
trap 'kill $manager "$server" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$number" "$config"' EXIT
for _ in $(seq 200); do
    [[ -s $number ]] && break
    kill -0 "$server" 2>/dev/null || { echo "laptop-screen: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
[[ -s $number ]] || { echo "laptop-screen: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$number")"
# openbox with its default settings, none of the user's.
XDG_CONFIG_HOME=$config openbox --sm-disable >"$config/openbox.log" 2>&1 &
manager=$!
# A loaded machine (four such screens on two cores) can take seconds to get
# it going; without it every size below would be measured unframed.
managed=""
for _ in $(seq 300); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        managed=yes
        break
    fi
    kill -0 "$manager" 2>/dev/null || { echo "laptop-screen: openbox ended at its start:" >&2; cat "$config/openbox.log" >&2; exit 1; }
    sleep 0.1
done
[[ -n $managed ]] || { echo "laptop-screen: openbox took no charge of the screen in 30 s" >&2; exit 1; }
"$@"
