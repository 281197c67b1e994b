#!/usr/bin/env bash
# tessora-render from the command line: every pattern of the three default databases
# paints, the picture does not depend on the thread count, and bad requests fail clearly.
set -uo pipefail
render=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for edition in TESS0707 TESS0705 Tessora; do
  for n in $(seq 0 100); do
    "$render" --edition "$edition" --ini "$data/$edition.ini" --pattern "$n" --size 48x30 \
      --threads 2 --output "$work/p.ppm" || fail "$edition pattern $n"
    [ "$(head -c 2 "$work/p.ppm")" = "P6" ] || fail "$edition pattern $n: not a PPM"
  done
done

ini=$data/TESS0707.ini
for n in 0 21 43 88; do
  "$render" --ini "$ini" --pattern $n --size 301x187 --threads 1 --output "$work/one.png"
  "$render" --ini "$ini" --pattern $n --size 301x187 --threads 7 --output "$work/many.png"
  cmp -s "$work/one.png" "$work/many.png" || fail "pattern $n differs between 1 and 7 threads"
done

expect_status() {
  local want=$1 what=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" = "$want" ] || fail "$what: exit $got, want $want"
  [ "$want" = 0 ] || grep -q "tessora-render:" "$work/err" || fail "$what: no message"
}
expect_status 1 "missing file" "$render" --ini "$work/none.ini" --pattern 1 --size 10x10 --output "$work/x.png"
expect_status 2 "pattern beyond the table" "$render" --ini "$ini" --pattern 120 --size 10x10 --output "$work/x.png"
expect_status 2 "unknown option" "$render" --ini "$ini" --colour 3 --size 10x10 --output "$work/x.png"
expect_status 2 "bad size" "$render" --ini "$ini" --size 10 --output "$work/x.png"
expect_status 2 "size too large" "$render" --ini "$ini" --size 5000x10 --output "$work/x.png"
expect_status 2 "unknown edition" "$render" --edition TESS9999 --ini "$ini" --size 10x10 --output "$work/x.png"
expect_status 1 "unwritable output" "$render" --ini "$ini" --size 10x10 --output "$work/no/such/dir/x.png"
expect_status 0 "help" "$render" --help
grep -q -- "--range" "$work/out" || fail "help does not document --range"

# Only picture names are written to.
expect_status 2 "output without an ending" "$render" --ini "$ini" --size 10x10 --output "$work/x"
expect_status 2 "output ending in .jpg" "$render" --ini "$ini" --size 10x10 --output "$work/x.jpg"
expect_status 2 "output ending in .ini" "$render" --ini "$ini" --size 10x10 --output "$work/x.ini"
expect_status 0 "output ending in .PNG" "$render" --ini "$ini" --size 10x10 --output "$work/x.PNG"
[ ! -e "$work/x" ] && [ ! -e "$work/x.jpg" ] && [ ! -e "$work/x.ini" ] || fail "a refused name was written"

# The settings file is never written over, under whatever name it is given.
mkdir "$work/db"
cp "$ini" "$work/db/db.png"
ln -s db.png "$work/db/link.png"
ln "$work/db/db.png" "$work/db/hard.png"
for output in "$work/db/db.png" "$work/db/./db.png" "$work/db/../db/db.png" "$work/db/link.png" \
              "$work/db/hard.png"; do
  expect_status 2 "output $output is the settings file" \
    "$render" --ini "$work/db/db.png" --pattern 1 --size 10x10 --output "$output"
done
(cd "$work/db" && "$render" --ini db.png --pattern 1 --size 10x10 --output ./db.png 2>/dev/null)
[ $? = 2 ] || fail "a relative output naming the settings file was accepted"
cmp -s "$ini" "$work/db/db.png" || fail "the settings file was changed"
[ -L "$work/db/link.png" ] || fail "the link to the settings file was replaced"

# A stored current pattern outside the table starts on pattern 0, as the program does.
sed '2s/^[0-9-]*/150/' "$ini" >"$work/beyond.ini"
"$render" --ini "$work/beyond.ini" --size 40x25 --output "$work/beyond.ppm" ||
  fail "a stored current pattern outside the table was refused"
"$render" --ini "$work/beyond.ini" --pattern 0 --size 40x25 --output "$work/zero.ppm"
cmp -s "$work/beyond.ppm" "$work/zero.ppm" || fail "the current pattern outside the table is not 0"

# A failed write leaves no partial picture behind.
ls "$work"/*.part >/dev/null 2>&1 && fail "a partial picture was left behind"

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
