#!/usr/bin/env bash
# Builds the programs and starts TESS0707 on its default database.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTESS_TESTS=OFF -DTESS_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
out=build/TESS0707.png
build/bin/tessora-render --edition TESS0707 --size 1280x800 --output "$out"
echo "The current pattern of the TESS0707 database is painted in $out"
