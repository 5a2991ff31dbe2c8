#!/usr/bin/env bash
# Pictures of every window for checking the look by eye, in four looks: the
# default desktop font, a 13 pt desktop font, the dark theme and double
# scale; and on a 1366 x 768 laptop screen. Each look gets a folder of its own under OUT (default
# /tmp/qvx-shots). The desktop font comes from a GTK settings file, as a
# desktop without a settings daemon gives it.
#     scripts/screenshots.sh [OUT] [BUILD_DIR]
set -euo pipefail
out=${1:-/tmp/qvx-shots}
build=${2:-${QVX_BUILD_DIR:-build}}
tests="$build/bin/ui_tests"
[ -x "$tests" ] || { echo "no $tests: build first" >&2; exit 1; }

shoot() {  # NAME SCREEN FONT [VAR=VALUE...]
  local name=$1 screen=$2 font=$3
  shift 3
  local settings
  settings=$(mktemp -d)
  mkdir -p "$settings/gtk-3.0" "$out/$name"
  printf '[Settings]\ngtk-font-name=%s\n' "$font" >"$settings/gtk-3.0/settings.ini"
  env XDG_CONFIG_HOME="$settings" QVX_SCREENSHOT_DIR="$out/$name" "$@" \
    xvfb-run -a -s "-screen 0 $screen" "$tests" --gtest_filter='Screenshots.*:TraceAndTrendsPictures.*' >"$out/$name.log" 2>&1 ||
    { echo "$name: failed, see $out/$name.log" >&2; rm -rf "$settings"; return 1; }
  rm -rf "$settings"
  echo "$name: $(ls "$out/$name" | wc -l) pictures in $out/$name"
}

shoot default 1280x1024x24 "Sans 10"
shoot font13 1600x1200x24 "Sans 13"
shoot dark 1280x1024x24 "Sans 10" GTK_THEME=Adwaita:dark
shoot scale2 2560x2048x24 "Sans 10" GDK_SCALE=2
shoot laptop 1366x768x24 "Sans 10"
