#!/usr/bin/env bash
# Whole runs of tessora-render, as a user starts them:
#   bench/render_scaling.sh [--beside] [BUILD_DIR] [RUNS]
# 1. Pattern 36 at 1920 x 1080 into a PNG, on one thread and on all cores: the median time
#    of RUNS runs each (default 15) and how close all cores come to cores x one thread. The
#    runs on one thread and on all cores take turns, so that what else the machine does
#    falls on both alike.
# 2. A 20000 x 20000 export: its time and its peak resident memory (GNU time).
# With --beside, a busy loop runs on one core all the while, as another heavy program would.
# Build BUILD_DIR (default build-bench) as Release or RelWithDebInfo for real figures; the
# machine should be otherwise idle.
set -euo pipefail
beside=0
if [[ ${1:-} == --beside ]]; then
  beside=1
  shift
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-15}
render=$build/bin/tessora-render
work=$(mktemp -d)
busy=
cleanup() {
  if [[ -n $busy ]]; then kill "$busy" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cores=$(nproc)
if ((beside)); then
  bash -c 'while :; do :; done' &
  busy=$!
  echo "a busy loop runs beside (process $busy)"
fi

elapsed_ms() {  # wall time of one run of the command, in milliseconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

"$render" --pattern 36 --size 1920x1080 --output "$work/warm.png"
ones=() alls=()
for _ in $(seq "$runs"); do
  ones+=("$(elapsed_ms "$render" --pattern 36 --size 1920x1080 --threads 1 --output "$work/one.png")")
  alls+=("$(elapsed_ms "$render" --pattern 36 --size 1920x1080 --threads "$cores" --output "$work/all.png")")
done
one=$(printf '%s\n' "${ones[@]}" | median)
all=$(printf '%s\n' "${alls[@]}" | median)
cmp -s "$work/one.png" "$work/all.png" || echo "warning: the pictures differ" >&2
awk -v one="$one" -v all="$all" -v cores="$cores" 'BEGIN {
  printf "1920 x 1080, pattern 36: %d ms on 1 thread, %d ms on %d; %.1f times as fast, %.2f x cores\n",
         one, all, cores, one / all, one / all / cores }'

/usr/bin/time -f "20000 x 20000, pattern 36: %e s, peak resident %M KB" \
  "$render" --pattern 36 --size 20000x20000 --output "$work/big.png"
ls -l "$work/big.png" | awk '{printf "  file of %.1f MB\n", $5 / 1e6}'
