#!/usr/bin/env bash
# Installs what the program needs, builds it, registers the build tree's
# link component for this run only and starts the program: on a simulated QVX (qvx-sim on the
# program's COM port, stopped again when the program ends), or on a real
# gateway with --device PATH, which is entered in the ports directory for
# that port.
#
#   ./run.sh                          simulated gateway
#   ./run.sh --device /dev/ttyUSB0    a real gateway on a USB adapter
#   ./run.sh [...] FILE.cfg           also open a configuration file
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")"

device=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --device) device="${2:?--device needs a path}"; shift 2 ;;
    --device=*) device="${1#--device=}"; shift ;;
    *) args+=("$1"); shift ;;
  esac
done

scripts/install-deps.sh
build=${QVX_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target qvx-configuration qvx-sim vesk_com vesk-regsvr vesk-ports
# The build tree's library is registered in a file of the build folder that
# only this run's programs read, never in the user's own registrations: an
# installed package stays the one every other start uses, and deleting the
# clone leaves nothing behind that names it.
export VESK_COM_REGISTRY
VESK_COM_REGISTRY="$(cd "$build" && pwd)/vesk_com-classes.reg"
"$build/bin/vesk-regsvr" "$build/lib/libvesk_com.so"
"$build/bin/vesk-regsvr" --which Vesk_com.CoVesk

# The program's COM port as stored in its settings (1 when none is).
settings="${XDG_CONFIG_HOME:-$HOME/.config}/Tarnwell/QVX Configuration.conf"
port=""
[ -f "$settings" ] && port=$(sed -n 's/^Comm\\\? Port=\([0-9]*\).*/\1/p' "$settings" | head -n1)
port=$(( ${port:-1} % 256 ))
[ "$port" -eq 0 ] && port=1

if [ -n "$device" ]; then
  # The entry keeps the name as given (a /dev/serial/by-id/... name stays
  # right whichever ttyUSBn the kernel picks); only a relative one is
  # anchored where the caller stood.
  case "$device" in /*) ;; *) device="$caller_dir/$device" ;; esac
  "$build/bin/vesk-ports" map "$port" "$device"
  exec "$build/bin/qvx-configuration" "${args[@]}"
fi

# A ports directory of this run's own, so that the simulator never replaces
# an entry the user made for a real adapter.
export VESK_PORTS_DIR
VESK_PORTS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/qvx-ports-XXXXXX")
"$build/bin/qvx-sim" --com "$port" --pace 19200 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -rf "$VESK_PORTS_DIR"' EXIT
for _ in $(seq 100); do
  [ -e "$VESK_PORTS_DIR/com$port" ] && break
  kill -0 "$sim" 2>/dev/null || { echo "run.sh: the simulator did not start" >&2; exit 1; }
  sleep 0.05
done
echo "COM $port is a simulated QVX"
"$build/bin/qvx-configuration" "${args[@]}"
