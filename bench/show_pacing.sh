#!/usr/bin/env bash
# The show's frame pacing on an X server of each usual monitor size, as the screen sees it:
#   bench/show_pacing.sh [BUILD_DIR] [SECONDS]
# Starts Xvfb at 1920 x 1080 and at 3840 x 2160 in turn and runs show_pacing on it for
# SECONDS (default 60); the server and the show both run on cores 0 and 1 only, so that the
# frames are coloured on two threads. Xvfb has no vertical sync: the show's clock keeps to
# the 60 Hz the server reports. Build BUILD_DIR (default build-bench) as Release or
# RelWithDebInfo for real figures.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-bench}
seconds=${2:-60}
pacing=$build/bench/show_pacing
work=$(mktemp -d)
server=
cleanup() {
  if [[ -n $server ]]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

for size in 1920x1080 3840x2160; do
  # The server picks a free display and writes its number once it takes clients.
  : >"$work/display"
  taskset -c 0,1 Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$work/display" \
    2>"$work/xvfb.log" &
  server=$!
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  if [[ ! -s $work/display ]]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  DISPLAY=:$(tr -d '\n' <"$work/display") QT_QPA_PLATFORM=xcb \
    taskset -c 0,1 "$pacing" "$seconds"
  kill "$server"
  wait "$server" 2>/dev/null || true
  server=
done
