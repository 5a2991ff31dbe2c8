#!/usr/bin/env bash
# Builds the Debian package: a release build for /usr in build-package (no
# benchmarks; the window tests are built because the user manual's pictures
# are taken by its screenshot tests), with Debian's hardening flags, packed by CPack, then
# checked by lintian (its report is printed; an error fails the script). The
# last line printed is the path of the .deb:
#
#   scripts/package.sh && sudo apt install ./build-package/qvx-configuration_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
build=${QVX_PACKAGE_BUILD_DIR:-build-package}
# Debian's own compiler and linker flags: fortified, stack-protected, full RELRO.
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DQVX_BUILD_TESTS=ON -DQVX_BUILD_BENCH=OFF \
      -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
      -DCMAKE_EXE_LINKER_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" \
      -DCMAKE_SHARED_LINKER_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"${QVX_JOBS:-4}"
# The manual goes into the package; without it Help, QVX Manual has nothing to open.
[ -f "$build/share/qvx-configuration/qvx-manual.pdf" ] || { echo "package.sh: the user manual was not built" >&2; exit 1; }
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/*.deb)
echo "lintian:"
lintian --info --display-info "$deb" || { echo "package.sh: lintian found errors in $deb" >&2; exit 1; }
realpath "$deb"
