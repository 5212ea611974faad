#!/usr/bin/env bash
# Builds the Debian package from the build folder BUILD_DIR (default build/), unpacks it
# into an empty folder with dpkg-deb -x and runs the programs from there, so that a file
# the installation lacks fails: --help and --version of the three programs, init of a new
# home, the windowed program's first start (offscreen) that seeds the user's data folder,
# and a link test against the unpacked scaledesk-sim on a free UDP port of 127.0.0.1. Nothing may be written into the
# unpacked installation. The desktop entry and the AppStream metadata are validated when
# desktop-file-validate and appstreamcli are installed; lintian checks the package when it
# is installed (errors fail, warnings are shown).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
started=$(date +%s)

fail() {
    echo "test-package: $*" >&2
    exit 1
}

cmake --build "$build" --target scaledesk scaledesk-cli scaledesk-sim scaledesk-desktop-files
rm -rf "$build/package"
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >"$build/cpack.log") ||
    { cat "$build/cpack.log"; fail "cpack failed"; }
debs=("$build"/package/scaledesk_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $build/package"
deb=${debs[0]}
echo "== $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

work=$(mktemp -d)
sim_pid=""
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

tree=$work/unpacked
dpkg-deb -x "$deb" "$tree"
bin=$tree/usr/bin
for file in usr/bin/scaledesk usr/bin/scaledesk-cli usr/bin/scaledesk-sim \
    usr/share/scaledesk/iap.ini usr/share/scaledesk/ErrMsg.ini usr/share/scaledesk/about.jpg \
    usr/share/scaledesk/help/scaledesk-en.html usr/share/scaledesk/help/scaledesk-zh.html \
    usr/share/applications/org.scaledesk.ScaleDesk.desktop \
    usr/share/metainfo/org.scaledesk.ScaleDesk.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.scaledesk.ScaleDesk.svg \
    usr/share/icons/hicolor/48x48/apps/org.scaledesk.ScaleDesk.png \
    usr/share/icons/hicolor/256x256/apps/org.scaledesk.ScaleDesk.png \
    usr/share/man/man1/scaledesk.1.gz usr/share/man/man1/scaledesk-cli.1.gz \
    usr/share/man/man1/scaledesk-sim.1.gz \
    usr/share/doc/scaledesk/copyright usr/share/doc/scaledesk/changelog.gz \
    usr/share/doc/scaledesk/examples/70-scaledesk-serial.rules; do
    [ -e "$tree/$file" ] || fail "the package lacks /$file"
done
before=$(cd "$tree" && find . -printf '%p %s %T@\n' | sort | md5sum)

# The unpacked programs on their own: no data folder of the source tree, no home given,
# a user whose data folder does not exist yet.
unset SCALEDESK_DATA_DIR SCALEDESK_HOME
export HOME=$work/user XDG_DATA_HOME=$work/user/data XDG_CONFIG_HOME=$work/user/config
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"

help=$("$bin/scaledesk-cli" --help) || fail "scaledesk-cli --help"
grep -q "^Usage: scaledesk-cli" <<<"$help" || fail "scaledesk-cli --help says: $help"
for program in scaledesk scaledesk-cli scaledesk-sim; do
    version=$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" --version) ||
        fail "$program --version"
    grep -q "$(dpkg-deb -f "$deb" Version)" <<<"$version" || fail "$program --version says: $version"
    env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" --help >/dev/null ||
        fail "$program --help"
done

home=$work/home
"$bin/scaledesk-cli" --home "$home" init >/dev/null || fail "scaledesk-cli init"
[ -f "$home/iap.ini" ] && [ -f "$home/ErrMsg.ini" ] || fail "init did not copy the installed defaults"

# The first start of the windowed program without a home seeds the user's data folder from
# the installation and opens the main window (drawn offscreen into PNG files).
"$bin/scaledesk" --screenshots "$work/shots" >"$work/gui.out" 2>&1 || { cat "$work/gui.out"; fail "scaledesk"; }
[ -f "$XDG_DATA_HOME/ScaleDesk/iap.ini" ] || fail "the first start did not make $XDG_DATA_HOME/ScaleDesk"
[ -f "$work/shots/main-en.png" ] || fail "scaledesk did not draw its main window"
shown=$("$bin/scaledesk-cli" home) || fail "scaledesk-cli home"
grep -q "$XDG_DATA_HOME/ScaleDesk" <<<"$shown" || fail "scaledesk-cli home says: $shown"

# A link test against the unpacked simulated scale, on a port the system picks.
"$bin/scaledesk-sim" --state "$work/sim" --udp 127.0.0.1:0 --quiet >"$work/sim.out" &
sim_pid=$!
address=""
for _ in $(seq 100); do
    address=$(sed -n 's/^udp //p' "$work/sim.out")
    [ -n "$address" ] && break
    kill -0 "$sim_pid" 2>/dev/null || fail "scaledesk-sim ended at start"
    sleep 0.1
done
[ -n "$address" ] || fail "scaledesk-sim did not say where it listens"
"$bin/scaledesk-cli" --home "$home" --udp "$address" --timeout 1000 link-test >/dev/null ||
    fail "link test against $address"
kill "$sim_pid"
wait "$sim_pid" || fail "scaledesk-sim did not end cleanly"
sim_pid=""

after=$(cd "$tree" && find . -printf '%p %s %T@\n' | sort | md5sum)
[ "$before" = "$after" ] || fail "the programs wrote into their installation folder"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$tree/usr/share/applications/org.scaledesk.ScaleDesk.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --no-color "$tree/usr/share/metainfo/org.scaledesk.ScaleDesk.metainfo.xml" \
        >"$work/appstream.out" || { cat "$work/appstream.out"; fail "AppStream metadata"; }
fi
if command -v lintian >/dev/null; then
    lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors"
fi

echo "== package stage passed in $(($(date +%s) - started)) s"
