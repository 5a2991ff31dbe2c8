#!/bin/sh
# The benches of two build folders side by side in one run, taking turns:
# start-up (the floor, this build's program and the other's, interleaved in
# one bench), then the upload bench and the monitor bench of each build, one
# after the other, with and without the trace window.
#   scripts/bench-before-after.sh BEFORE-BUILD [AFTER-BUILD] [RUNS]
# Needs an X display: run it under xvfb-run -a -s "-screen 0 1600x1200x24".
set -eu
before=${1:?usage: bench-before-after.sh BEFORE-BUILD [AFTER-BUILD] [RUNS]}
after=${2:-build}
runs=${3:-3}
echo "== start-up: floor, after ($after), before ($before)"
"$after/bin/qvx-startup-bench" $((runs * 3)) --before "$before/bin/qvx-startup-bench" | grep -v '^run\|^pdf run'
for trace in "" --trace-window; do
    for side in before after; do
        eval dir=\$$side
        echo "== upload bench $trace: $side ($dir)"
        "$dir/bin/qvx-upload-bench" "$runs" $trace | grep -v '^quiet run\|^probed run\|^late run\|^qvx-sim'
    done
done
for side in before after; do
    eval dir=\$$side
    echo "== monitor bench: $side ($dir)"
    "$dir/bin/qvx-monitor-bench" "$runs" | grep -v ' run [0-9]*:\|^qvx-sim'
done
