#!/usr/bin/env bash
# Checks an installed prefix: installed.sh PREFIX DATA_DIR ID_PREFIX WITH_WINDOW(0|1).
# Every file is where the desktop looks for it, and the installed TESS0707, started
# offscreen in a folder its user may not write to, makes its settings file in the user's
# data folder from the installed default database.
set -uo pipefail
prefix=$1 data=$2 idPrefix=$3 withWindow=$4
failed=0
fail() { echo "FAIL: $*"; failed=1; }
want() { [ -f "$prefix/$1" ] || fail "missing $1"; }

# The width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

want bin/tessora-render
want bin/tessora-tune
want share/man/man1/tessora-render.1
want share/man/man1/tessora-tune.1
for edition in TESS0707 TESS0705 Tessora; do
  id=$idPrefix.$(tr '[:upper:]' '[:lower:]' <<<"$edition")
  cmp -s "$data/$edition.ini" "$prefix/share/tessora/$edition.ini" ||
    fail "share/tessora/$edition.ini is not the default database"
  [ "$withWindow" = 1 ] || continue
  want "share/metainfo/$id.metainfo.xml"
  want "share/man/man6/$edition.6"
  want "share/icons/hicolor/scalable/apps/$id.svg"
  for size in 16 22 24 32 48 64 128 256 512; do
    png=share/icons/hicolor/${size}x$size/apps/$id.png
    want "$png"
    [ -f "$prefix/$png" ] && [ "$(png_size "$prefix/$png")" != "${size}x$size" ] &&
      fail "$png is $(png_size "$prefix/$png")"
  done
  want "bin/$edition"
  entry=$prefix/share/applications/$id.desktop
  want "share/applications/$id.desktop"
  grep -qx "Exec=$prefix/bin/$edition" "$entry" || fail "$id.desktop does not start $prefix/bin/$edition"
  grep -qx "Icon=$id" "$entry" || fail "$id.desktop does not show the icon $id"
done
[ "$withWindow" = 1 ] || exit $failed

# The first start of an installed program. The superuser may write anywhere, so the
# program runs as the unprivileged user "nobody" then; anyone else sees the program's
# folder write-protected for the time of the run.
home=$(mktemp -d)
chmod 755 "$home"
run=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$home"
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod a-w "$prefix/bin"
fi
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  chmod u+w "$prefix/bin"
  rm -rf "$home"
}
trap cleanup EXIT
settings=$home/data/tessora/TESS0707.ini
# The installed renderer reads the installed default database while the user has none.
render() {
  "${run[@]}" env HOME="$home" XDG_DATA_HOME="$home/data" "$prefix/bin/tessora-render" \
    --size 8x8 --output "$home/picture.png" >/dev/null 2>&1
}
render || fail "the installed tessora-render cannot paint before the program's first start"
"${run[@]}" env -u XDG_RUNTIME_DIR HOME="$home" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen "$prefix/bin/TESS0707" >"$home/program.log" 2>&1 &
pid=$!
# The copy is made before the window opens; the program then waits for its user.
for _ in $(seq 600); do
  [ -f "$settings" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$settings" ]; then
  fail "TESS0707 made no $settings"
  cat "$home/program.log"
else
  kill -0 "$pid" 2>/dev/null || fail "TESS0707 ended after making its settings file"
  cmp -s "$settings" "$data/TESS0707.ini" || fail "$settings is not the default database"
fi
render || fail "the installed tessora-render cannot paint from the user's database"
[ -e "$prefix/bin/TESS0707.ini" ] && fail "TESS0707 wrote beside itself in a folder not its user's"
exit $failed
