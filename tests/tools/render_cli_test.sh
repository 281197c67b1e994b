#!/usr/bin/env bash
# tessora-render from the command line: every pattern of the three default databases
# paints, the picture does not depend on the thread count, and bad requests fail clearly.
set -uo pipefail
render=$1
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

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
