#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) in build-fuzz and
# runs each one for a time, reporting its executions and any crash. Exits
# non-zero when a target crashed or broke one of its checks.
#
#   scripts/fuzz.sh [--seconds N] [--corpus-only] [TARGET...]
#
#   --seconds N     run each target N seconds (default 60)
#   --corpus-only   run each target once over its starting corpus, no fuzzing
#   TARGET          reply-frame, config-file, class-registry, request-frame,
#                   telnet-stream (default: all five, one after the other)
#
# The starting inputs come from fuzz/corpus/TARGET and are never changed; the inputs a run
# adds are kept in build-fuzz/corpus/TARGET for the next run, crash inputs in
# build-fuzz/findings/TARGET, the fuzzer's output in build-fuzz/logs/TARGET.log.
# QVX_FUZZ_BUILD_DIR names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

all=(reply-frame config-file class-registry request-frame telnet-stream)
seconds=60
corpus_only=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --corpus-only) corpus_only=1; shift ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -d "fuzz/corpus/$t" ] || { echo "fuzz.sh: no target $t (one of: ${all[*]})" >&2; exit 2; }
done

scripts/install-deps.sh --fuzz
build=${QVX_FUZZ_BUILD_DIR:-build-fuzz}
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVX_FUZZ=ON \
  -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=OFF > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target qvx_fuzzers

# A longer input than the default 4096 bytes for the .cfg reader: a file of
# any length, past the document's 4096-byte read buffer.
max_len() { case "$1" in config-file) echo 8192 ;; *) echo 4096 ;; esac; }

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/logs"
report=()
failed=0
for t in "${targets[@]}"; do
  bin="$build/bin/fuzz-$t"
  log="$build/logs/$t.log"
  findings="$build/findings/$t"
  mkdir -p "$findings" "$build/corpus/$t"
  before=$(ls "$findings" | wc -l)
  args=(-print_final_stats=1 -timeout=10 -max_len="$(max_len "$t")" -artifact_prefix="$findings/")
  if [ $corpus_only -eq 1 ]; then
    echo "== $t: starting corpus"
    status=0
    "$bin" "${args[@]}" -runs=0 "fuzz/corpus/$t" > "$log" 2>&1 || status=$?
  else
    echo "== $t: ${seconds} s"
    status=0
    "$bin" "${args[@]}" -max_total_time="$seconds" "$build/corpus/$t" "fuzz/corpus/$t" > "$log" 2>&1 || status=$?
  fi
  final_stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  runs=$(final_stat number_of_executed_units); rate=$(final_stat average_exec_per_sec); added=$(final_stat new_units_added)
  crashes=$(( $(ls "$findings" | wc -l) - before ))
  if [ "$status" -ne 0 ] && [ "$crashes" -eq 0 ]; then crashes=1; fi
  if [ "$crashes" -ne 0 ]; then
    failed=1
    echo "   crashed (exit $status); the report, from $log:"
    { grep -E 'property broken|runtime error|ERROR: |SUMMARY' "$log" | head -6 || true
      grep -E '#[0-9]+ 0x.* in .*\.(cpp|h):[0-9]+' "$log" | grep -v 'fuzzer::' | head -8 || true
      ls -t "$findings" | head -"$crashes" | sed "s|^|input: $findings/|" || true; } | sed 's/^/   /'
  fi
  report+=("$(printf '%-15s %12s %9s %9s %8s' "$t" "${runs:-?}" "${rate:-?}" "${added:-?}" "$crashes")")
done

echo
printf '%-15s %12s %9s %9s %8s\n' target executions exec/s new crashes
printf '%s\n' "${report[@]}"
exit $failed
