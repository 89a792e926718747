#!/usr/bin/env bash
# Installs the game to a temporary prefix and plays it from another folder, as a packager's
# build would: the binary must find its content beside itself, the desktop entry and metainfo
# must validate, and the man page and icons must be in place.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
p=$tmp/prefix
[ -x "$p/bin/wayfare" ] || fail "no bin/wayfare"
[ -f "$p/share/wayfare/scenes/scenes.json" ] || fail "no content in share/wayfare"
[ -f "$p/share/man/man6/wayfare.6" ] || fail "no man page"
for s in 16 32 48 64 128 256; do
  [ -f "$p/share/icons/hicolor/${s}x${s}/apps/org.wayfare.Wayfare.png" ] || fail "no ${s}px icon"
done
desktop-file-validate "$p/share/applications/org.wayfare.Wayfare.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$p/share/metainfo/org.wayfare.Wayfare.metainfo.xml" >/dev/null ||
  fail "metainfo invalid"

# From another folder, with no XDG folder holding content: only ../share/wayfare can serve.
mkdir -p "$tmp/elsewhere" "$tmp/xdg"
cd "$tmp/elsewhere"
export XDG_DATA_HOME=$tmp/xdg XDG_DATA_DIRS=$tmp/xdg
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
version=$("$p/bin/wayfare" --version)
[[ $version =~ ^wayfare\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
"$p/bin/wayfare" --headless --script "$src/tests/e2e/startup.wfs" --data-dir "$tmp/data" ||
  fail "the installed game did not play its start-up"

# A lone copy of the binary says where it looked, and --content-dir points it at the content.
mkdir -p "$tmp/lone/bin"
cp "$p/bin/wayfare" "$tmp/lone/bin/"
if out=$("$tmp/lone/bin/wayfare" --headless --frames 1 --data-dir "$tmp/data" 2>&1); then
  fail "a binary without content started"
fi
[[ $out == *"looked in"*"$tmp/lone/bin/content"*"--content-dir"* ]] || fail "unclear message: $out"
"$tmp/lone/bin/wayfare" --headless --frames 2 --data-dir "$tmp/data" --content-dir "$p/share/wayfare" ||
  fail "--content-dir did not serve"
echo "install test: ok"
