#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (skips apt-get
# when they are all present already). With --fuzz, also clang with libFuzzer
# and its sanitizer runtimes, and llvm-symbolizer for readable reports; with
# --package, what building and checking the Debian package takes.
set -euo pipefail
packages=(cmake g++ make pkg-config libwxgtk3.2-dev libglib2.0-dev libasound2-dev
          libgtk-3-dev libgtest-dev libgmock-dev xvfb xauth fonts-liberation xdg-utils
          poppler-utils openbox libx11-dev libxtst-dev xdotool libudev-dev libsqlite3-dev desktop-file-utils appstream python3-pyatspi
          at-spi2-core dbus-daemon pandoc weasyprint nlohmann-json3-dev bash-completion ser2net)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev llvm)
fi
if [ "${1:-}" = "--package" ]; then
  packages+=(dpkg-dev lintian)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
