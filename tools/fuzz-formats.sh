#!/usr/bin/env bash
# Fuzzes the readers of pictures' recipes and of palette files for a while.
#   tools/fuzz-formats.sh SECONDS [BUILD_DIR]
# Configures a clang build with the fuzz targets (default build dir: build-fuzz), builds
# formats_fuzz, and runs it for SECONDS seconds on a scratch corpus seeded from the recipe,
# palette and picture fixtures in tests/data. Exits non-zero when the fuzzer finds a crash
# or a broken round trip; the input that did it is left in BUILD_DIR/fuzz-artifacts/.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [BUILD_DIR]" >&2
  exit 2
fi
seconds=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${2:-$root/build-fuzz}

compiler=${TESS_FUZZ_CXX:-}
if [[ -z $compiler ]]; then
  for candidate in clang++ clang++-14; do
    if command -v "$candidate" >/dev/null; then
      compiler=$candidate
      break
    fi
  done
fi
if [[ -z $compiler ]]; then
  echo "$0: clang++ not found" >&2
  exit 2
fi

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESS_FUZZ=ON -DTESS_WITH_QT=OFF -DTESS_TESTS=OFF -DTESS_BENCH=OFF >/dev/null
cmake --build "$build" --target formats_fuzz

corpus=$build/fuzz-corpus/formats
artifacts=$build/fuzz-artifacts
rm -rf "$corpus"
mkdir -p "$corpus" "$artifacts"
cp "$root"/tests/data/recipe.* "$root"/tests/data/palette.* "$root"/tests/data/picture-*.png "$corpus"/

"$build/fuzz/formats_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus"
