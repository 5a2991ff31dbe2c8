#!/usr/bin/env bash
# The README's test command again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan (QVX_BUILD_DIR names another
# folder). A test stops at its first report and fails. Extra arguments go to
# cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
# UBSan stops by itself (-fno-sanitize-recover); the options say so as well.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Leaks of the desktop libraries' own caches; see the file.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# GTK's accessibility bridge looks for a session bus at start-up and leaves
# what it allocated for that behind; the window tests need no bridge.
export NO_AT_BRIDGE=1
export QVX_BUILD_DIR=${QVX_BUILD_DIR:-build-asan}
exec ./test.sh -DQVX_SANITIZE=ON "$@"
