#!/usr/bin/env bash
# Whole runs of tessora-render, as a user starts them:
#   bench/render_scaling.sh [BUILD_DIR] [RUNS]
# 1. Pattern 36 at 1920 x 1080 into a PNG, on one thread and on all cores: the median time
#    of RUNS runs each (default 15) and how close all cores come to cores x one thread.
# 2. A 20000 x 20000 export: its time and its peak resident memory (GNU time).
# Build BUILD_DIR (default build-test) as Release or RelWithDebInfo for real figures; the
# machine should be otherwise idle.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-test}
runs=${2:-15}
render=$build/bin/tessora-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)

median_ms() {  # median wall time of $runs runs of the command, in milliseconds
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}

"$render" --pattern 36 --size 1920x1080 --output "$work/warm.png"
one=$(median_ms "$render" --pattern 36 --size 1920x1080 --threads 1 --output "$work/one.png")
all=$(median_ms "$render" --pattern 36 --size 1920x1080 --threads "$cores" --output "$work/all.png")
cmp -s "$work/one.png" "$work/all.png" || echo "warning: the pictures differ" >&2
awk -v one="$one" -v all="$all" -v cores="$cores" 'BEGIN {
  printf "1920 x 1080, pattern 36: %d ms on 1 thread, %d ms on %d; %.1f times as fast, %.2f x cores\n",
         one, all, cores, one / all, one / all / cores }'

/usr/bin/time -f "20000 x 20000, pattern 36: %e s, peak resident %M KB" \
  "$render" --pattern 36 --size 20000x20000 --output "$work/big.png"
ls -l "$work/big.png" | awk '{printf "  file of %.1f MB\n", $5 / 1e6}'
