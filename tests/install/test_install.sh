#!/usr/bin/env bash
# The program as a user installs it: the install tree, its desktop files, the installed program run
# from a read-only prefix, and the Debian package built from the same rules.
# Usage: test_install.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
program_pid=""
peer_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
  wait 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits for a condition given as a command while the program and the peer run, up to about a minute.
wait_for() {
  for _ in $(seq 600); do
    if "$@"; then return 0; fi
    for pid in $program_pid $peer_pid; do
      kill -0 "$pid" 2>/dev/null || return 1
    done
    sleep 0.1
  done
  return 1
}

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

echo "== one application id everywhere"
app_id=$(basename "$prefix"/share/applications/*.desktop .desktop)
[[ $app_id =~ ^[a-z]+(\.[a-z_]+)+$ ]] || fail "not a reverse-DNS id: $app_id"
grep -qx "Icon=$app_id" "$prefix/share/applications/$app_id.desktop" || fail "desktop file names another icon"
grep -q "<id>$app_id</id>" "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "metainfo names another id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$prefix/share/metainfo/$app_id.metainfo.xml" \
  || fail "metainfo launches another desktop file"
grep -qx "MimeType=x-scheme-handler/rtsp;x-scheme-handler/rtsps;" "$prefix/share/applications/$app_id.desktop" \
  || fail "rtsp and rtsps links are not declared"
for icon in scalable/apps/$app_id.svg 48x48/apps/$app_id.png 256x256/apps/$app_id.png; do
  [ -s "$prefix/share/icons/hicolor/$icon" ] || fail "missing icon $icon"
done
file -b "$prefix/share/icons/hicolor/48x48/apps/$app_id.png" | grep -q "PNG image data, 48 x 48" || fail "48 px icon is not 48 px"
[ -s "$prefix/share/doc/zelto/LICENSE.breeze-icons" ] || fail "icon licence not installed"
# Where the installed program looks for its help page: share/zelto beside its bin/.
cmp -s "$source/windows/help/zelto.html" "$prefix/bin/../share/zelto/zelto.html" || fail "help page not installed"
cmp -s "$source/windows/help/zelto_en.html" "$prefix/bin/../share/zelto/zelto_en.html" || fail "English help page not installed"
# The help and capture windows, loaded when first opened, from lib/zelto beside bin/.
for module in zelto-help zelto-capture; do
  find "$prefix"/lib* -path "*/zelto/$module.so" | grep -q . || fail "$module module not installed"
done

echo "== validators"
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"

echo "== the installed program, from a read-only prefix"
version=$(env -u DISPLAY "$prefix/bin/zelto" --version)
project_version=$(sed -n 's/^project(zelto VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$version" = "ZELTO Player $project_version" ] || fail "version says '$version'"

peer_out=$work/peer.out
mkfifo "$work/peer.in"
/usr/bin/python3 "$source/tests/peers/rtsp_server.py" <"$work/peer.in" >"$peer_out" 2>"$work/peer.err" &
peer_pid=$!
exec 3>"$work/peer.in" # the peer ends when this closes
wait_for grep -q '^READY' "$peer_out" || fail "RTSP peer did not start: $(cat "$work/peer.err")"
address="rtsp://127.0.0.1:$(sed -n 's/^READY //p' "$peer_out")/vga"

home=$work/home
mkdir -p "$home/run" && chmod 700 "$home/run"
run_env=(env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
         XDG_RUNTIME_DIR="$home/run")
if [ "$(id -u)" -eq 0 ]; then
  # Root writes through modes; a read-only mount of its own is what an installed /usr looks like to a user.
  "${run_env[@]}" unshare -m sh -c 'mount --bind -o ro "$0" "$0" && exec "$0/bin/zelto" "$1"' \
    "$prefix" "$address" >"$work/program.out" 2>&1 &
else
  chmod -R a-w "$prefix"
  "${run_env[@]}" "$prefix/bin/zelto" "$address" >"$work/program.out" 2>&1 &
fi
program_pid=$!
data=$home/data/zelto
wait_for test -s "$data/history.ini" || fail "no history in $data: $(cat "$work/program.out")"
grep -qF "$address" "$data/history.ini" || fail "history does not hold the address"
[ -s "$data/zelto.DB3" ] || fail "no catalogue in $data"
[ -z "$(find "$prefix" \( -name zelto.DB3 -o -name history.ini \))" ] || fail "data written into the prefix"
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true; program_pid=""
chmod -R u+w "$prefix"

echo "== the installed program, from a prefix it could write"
# As root, or from a prefix of the user's own: still no file of the user's goes into it.
home=$work/home2
mkdir -p "$home/run" && chmod 700 "$home/run"
run_env=(env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
         XDG_RUNTIME_DIR="$home/run")
"${run_env[@]}" "$prefix/bin/zelto" "$address" >"$work/program2.out" 2>&1 &
program_pid=$!
data=$home/data/zelto
wait_for test -s "$data/history.ini" || fail "no history in $data: $(cat "$work/program2.out")"
[ -s "$data/zelto.DB3" ] || fail "no catalogue in $data"
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true; program_pid=""
left=$(find "$prefix" \( -name zelto.DB3 -o -name history.ini -o -name 'zelto.log*' -o -name screenshots \))
[ -z "$left" ] || fail "files written into the prefix: $left"

echo "== the Debian package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
deb=$(ls "$work"/pkg/zelto_"$project_version"_*.deb)
info=$(dpkg-deb --info "$deb")
echo "$info" | grep -E '^ (Package|Version|Section|Depends):'
for dep in libmpv2 libqt6widgets6 libqt6webenginewidgets6 libsqlite3-0 libqt6webenginecore6-bin \
           gstreamer1.0-plugins-good gstreamer1.0-x qt6-qpa-plugins qt6-translations-l10n; do
  grep -qE "^ Depends:.*\b$dep\b" <<<"$info" || fail "package does not depend on $dep"
done
grep -q "Възпроизвеждането" <<<"$info" || fail "no Bulgarian description"
dpkg-deb -x "$deb" "$work/unpacked"
diff -r "$work/unpacked/usr" "$prefix" || fail "package tree differs from the install tree"
echo "OK"
