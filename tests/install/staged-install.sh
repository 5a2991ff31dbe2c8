#!/usr/bin/env bash
# The installation as a user gets it: `cmake --install` of this build into a
# throwaway prefix; then what went where, the desktop entry and the metainfo
# through their validators, every installed program's command-line
# conventions, and the staged program started from another folder with a
# fresh HOME, no registration of the user's and XDG_DATA_DIRS on the staged
# share folder, reaching a staged simulator and uploading from it.
#
#   staged-install.sh BUILD_DIR LIBDIR VERSION CLOSE_WINDOW
set -euo pipefail
build=$1 libdir=$2 version=$3 close_window=$4
id=com.tarnwell.QVXConfiguration

work=$(mktemp -d "${TMPDIR:-/tmp}/qvx-staged-XXXXXX")
children=()
cleanup() {
    for pid in "${children[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "staged-install: $*" >&2
    exit 1
}

prefix=$work/stage/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# What goes where.
for file in bin/qvx-configuration bin/qvx-sim bin/vesk-regsvr "$libdir/vesk_com/libvesk_com.so" \
            share/vesk_com/classes.reg share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/scalable/apps/$id.svg \
            share/doc/qvx-configuration/copyright share/doc/qvx-configuration/changelog.gz \
            share/bash-completion/completions/qvx share/bash-completion/completions/vesk-ports; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for size in 16 32 48 64 128 256; do
    icon=share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$prefix/$icon" ] || fail "$icon is not installed"
    # The PNG header's width and height, big-endian at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$prefix/$icon" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$width x $height" = "$size x $size" ] || fail "$icon is $width x $height pixels"
done
# vesk_com is a plugin: off the linker's search path and not executable.
[ ! -e "$prefix/$libdir/libvesk_com.so" ] || fail "libvesk_com.so is on the linker's search path"
[ "$(stat -c %a "$prefix/$libdir/vesk_com/libvesk_com.so")" = 644 ] || fail "libvesk_com.so is executable"
# Its system registration names it below the prefix, never by the staging folder.
grep -qxF "@=\"$libdir/vesk_com/libvesk_com.so\"" "$prefix/share/vesk_com/classes.reg" ||
    fail "the system registration does not name $libdir/vesk_com/libvesk_com.so"
if grep -qF "$work" "$prefix/share/vesk_com/classes.reg"; then fail "the registration records the staging folder"; fi

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
# The .cfg file type: shared-mime-info reads it, and the desktop entry opens it.
mime=application/x-qvx-configuration
[ -f "$prefix/share/mime/packages/$id.xml" ] || fail "the .cfg file type is not installed"
update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log" >&2; fail "update-mime-database"; }
grep -qxF "30:$mime:*.cfg" "$prefix/share/mime/globs2" || fail "the file type has no *.cfg name"
grep -qxF "MimeType=$mime;" "$prefix/share/applications/$id.desktop" || fail "the desktop entry opens no .cfg file"
grep -qxF "StartupWMClass=$id" "$prefix/share/applications/$id.desktop" || fail "StartupWMClass is not $id"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }

# Every installed program: a man page, a run path relative to itself, and the
# command-line conventions, with no display.
for program in "$prefix"/bin/*; do
    name=${program##*/}
    [ -f "$prefix/share/man/man1/$name.1.gz" ] || fail "$name has no man page"
    readelf -d "$program" | grep -qE '(RUNPATH|RPATH).*\[\$ORIGIN/' || fail "$name has no \$ORIGIN run path"
    status=0
    env -u DISPLAY "$program" --help >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 0 ] && [ -s "$work/out" ] && [ ! -s "$work/err" ] || fail "$name --help: exit $status, usage not on stdout"
    status=0
    env -u DISPLAY "$program" --version >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 0 ] && [ "$(wc -l <"$work/out")" = 1 ] && grep -qF "$version" "$work/out" ||
        fail "$name --version: exit $status, '$(cat "$work/out")'"
    status=0
    env -u DISPLAY "$program" --no-such-option >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] && [ -s "$work/err" ] && [ ! -s "$work/out" ] || fail "$name --no-such-option: exit $status"
done

# The staged program as a new user starts it: a fresh HOME with no
# registration of its own, the staged share folder as the system's data, and
# another working folder. The simulator's log shows the upload's requests.
home=$work/home ports=$work/ports elsewhere=$work/elsewhere
mkdir -p "$home" "$ports" "$elsewhere" "$work/run"
chmod 700 "$work/run"
user_env=(env -u VESK_COM_REGISTRY -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_DATA_DIRS="$prefix/share"
          XDG_RUNTIME_DIR="$work/run" QVX_LOCK_DIR="$work/run" VESK_PORTS_DIR="$ports")
"${user_env[@]}" "$prefix/bin/qvx-sim" --com 1 --verbose >"$work/sim.out" 2>"$work/sim.log" &
sim=$!
children+=("$sim")
for _ in $(seq 200); do
    [ -e "$ports/com1" ] && break
    sleep 0.1
done
[ -e "$ports/com1" ] || fail "the staged simulator made no port"

# A clone's build tree as ./run.sh registers it, for its own run in a file of
# the build folder, then the clone deleted: nothing of the user's names it.
clone=$work/clone
mkdir -p "$clone/build/lib"
cp "$build/lib/libvesk_com.so" "$clone/build/lib/"
"${user_env[@]}" VESK_COM_REGISTRY="$clone/build/vesk_com-classes.reg" \
    "$prefix/bin/vesk-regsvr" "$clone/build/lib/libvesk_com.so" >"$work/regsvr.out" 2>&1 ||
    { cat "$work/regsvr.out" >&2; fail "run.sh's registration failed"; }
[ -f "$clone/build/vesk_com-classes.reg" ] || fail "run.sh's registration is not in the build folder"
rm -rf "$clone"
# A clone registered for the user's whole account, as earlier versions of
# ./run.sh did, then deleted: -u of the path that is gone takes it away.
mkdir -p "$clone/build/lib"
cp "$build/lib/libvesk_com.so" "$clone/build/lib/"
"${user_env[@]}" "$prefix/bin/vesk-regsvr" "$clone/build/lib/libvesk_com.so" >"$work/regsvr.out" 2>&1 ||
    { cat "$work/regsvr.out" >&2; fail "the user's registration failed"; }
rm -rf "$clone"
"${user_env[@]}" "$prefix/bin/vesk-regsvr" -u "$clone/build/lib/libvesk_com.so" >"$work/regsvr.out" 2>&1 ||
    { cat "$work/regsvr.out" >&2; fail "vesk-regsvr -u of the deleted clone's library failed"; }
if grep -qF "$clone" "$home/.local/share/vesk_com/classes.reg"; then
    fail "the user's registrations still name the deleted clone"
fi

cd "$elsewhere"
"${user_env[@]}" "$prefix/bin/qvx-configuration" >"$work/program.out" 2>&1 &
program=$!
children+=("$program")
# The start-up upload: requests come in, then stop once it has ended.
requests=0 quiet=0
for _ in $(seq 300); do
    sleep 0.1
    kill -0 "$program" 2>/dev/null || { cat "$work/program.out" >&2; fail "the staged program ended by itself"; }
    now=$(grep -c '^qvx-sim: rx' "$work/sim.log" || true)
    if [ "$now" -gt 0 ] && [ "$now" = "$requests" ]; then
        quiet=$((quiet + 1))
        [ "$quiet" -ge 15 ] && break
    else
        quiet=0
    fi
    requests=$now
done
[ "$requests" -ge 40 ] || { tail -n 5 "$work/sim.log" >&2; fail "the staged program sent $requests requests, not an upload"; }
grep -q '^qvx-sim: tx' "$work/sim.log" || fail "the simulator never answered"

# The window carries the desktop entry's ID as its X class.
window=$(xwininfo -root -tree | awk '/"Untitled - QVX Configuration"/ { print $1; exit }')
[ -n "$window" ] || fail "the staged program's window is not on the screen"
xprop -id "$window" WM_CLASS | grep -qF "\"$id\"" || fail "the window's class is not $id: $(xprop -id "$window" WM_CLASS)"

"$close_window" "$program" || fail "the staged program shows no window to close"
status=0
for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
wait "$program" || status=$?
[ "$status" = 0 ] || { cat "$work/program.out" >&2; fail "the staged program exited with $status"; }
# wxFileConfig writes the key's space as "\ ".
grep -qE '^Comm\\? Port=1$' "$home/.config/Tarnwell/QVX Configuration.conf" || fail "the program's exit wrote no settings"
if grep -qF InprocServer32 "$home/.local/share/vesk_com/classes.reg"; then
    fail "the program needed a registration of the user's"
fi
kill -TERM "$sim"
status=0
wait "$sim" || status=$?
[ "$status" = 0 ] || fail "the staged simulator exited with $status"
[ ! -e "$ports/com1" ] || fail "the staged simulator left its port entry"
echo "staged-install: $prefix passed; the staged program uploaded with $requests requests"
