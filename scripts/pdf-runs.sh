#!/usr/bin/env bash
# Writes the report's PDF N times in a row (default 50) as a user's script
# would, each run a process of its own, and counts the runs that did not end
# with status 0 and a PDF, or that printed anything on standard error (a
# sanitizer's report among them). Ends with one line of figures; the exit
# status is 1 when any run failed.
#
#   scripts/pdf-runs.sh [N]          QVX_BUILD_DIR names the build (default build)
#
# Without a DISPLAY it runs itself again under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-50}
build=${QVX_BUILD_DIR:-build}
program="$PWD/$build/bin/qvx-configuration"
[[ -x $program ]] || { echo "pdf-runs: no $program; build first" >&2; exit 2; }
if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a "$0" "$@"
fi

# The sanitizers' options of scripts/test-sanitized.sh, for a sanitized build.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export NO_AT_BRIDGE=1

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run XDG_CACHE_HOME=$home/cache
export QVX_LOCK_DIR=$XDG_RUNTIME_DIR
mkdir -p "$XDG_RUNTIME_DIR"
cp fuzz/corpus/config-file/edited.cfg "$home/site.cfg"

failed=0
start=$(date +%s.%N)
for ((i = 1; i <= runs; i++)); do
    status=0
    "$program" --pdf "$home/site.pdf" "$home/site.cfg" 2>"$home/stderr" || status=$?
    if [[ $status -ne 0 || -s $home/stderr ]] || ! head -c 5 "$home/site.pdf" | grep -q '%PDF-'; then
        failed=$((failed + 1))
        echo "run $i: status $status" >&2
        head -n 20 "$home/stderr" >&2
    fi
done
end=$(date +%s.%N)
awk -v n="$runs" -v f="$failed" -v s="$start" -v e="$end" \
    'BEGIN { printf "pdf-runs: %d runs, %d failed, %.2f s in all, %.0f ms per run\n", n, f, e - s, (e - s) * 1000 / n }'
[[ $failed -eq 0 ]]
