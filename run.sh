#!/usr/bin/env bash
# Builds the programs and starts TESS0707 on its database beside it (the default database
# the first time; a rebuild never overwrites a database you have saved).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTESS_TESTS=OFF -DTESS_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the window on; starting it on a virtual one (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/TESS0707
fi
exec build/bin/TESS0707
