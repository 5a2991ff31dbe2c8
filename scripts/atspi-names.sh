#!/usr/bin/env bash
# Starts the program on a simulated QVX under a virtual X server with its own
# D-Bus session and accessibility bus, prints the accessible names a screen
# reader finds (scripts/atspi-names.py, run by the system Python, which has
# Debian's pyatspi) and ends the program again.
# Needs python3-pyatspi and at-spi2-core (Debian). Exits non-zero when a
# control has no name or the program ended early.     scripts/atspi-names.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-${QVX_BUILD_DIR:-$here/../build}}" && pwd)

if [ -z "${QVX_ATSPI_INNER:-}" ]; then
  exec env QVX_ATSPI_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$build"
fi

home=$(mktemp -d)
trap 'kill "${program:-}" "${sim:-}" 2>/dev/null; wait 2>/dev/null; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
export VESK_PORTS_DIR=$home/ports QVX_LOCK_DIR=$XDG_RUNTIME_DIR
# The bridge to the accessibility bus is what is under test here.
unset NO_AT_BRIDGE
mkdir -p "$XDG_RUNTIME_DIR" "$VESK_PORTS_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$build/bin/vesk-regsvr" "$build/lib/libvesk_com.so" >/dev/null
"$build/bin/qvx-sim" --com 1 >/dev/null 2>&1 &
sim=$!
for _ in $(seq 100); do [ -e "$VESK_PORTS_DIR/com1" ] && break; sleep 0.05; done
"$build/bin/qvx-configuration" >/dev/null 2>&1 &
program=$!
status=0
# The program is on the bus under its application ID, as on the desktop.
/usr/bin/python3 "$here/atspi-names.py" com.tarnwell.QVXConfiguration || status=$?
# The program has to be alive still: a crash on the way is a failure too.
kill -0 "$program" 2>/dev/null || { echo "atspi-names: the program ended early" >&2; status=3; }
exit "$status"
