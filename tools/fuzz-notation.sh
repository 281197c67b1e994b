#!/usr/bin/env bash
# Fuzzes the formula compiler and the evaluator of compiled formulas for a while.
#   tools/fuzz-notation.sh SECONDS [BUILD_DIR]
# Configures a clang build with the fuzz targets (default build dir: build-fuzz), builds
# notation_fuzz, and runs it for SECONDS seconds on a scratch corpus seeded with every
# built-in formula, one file each. Exits non-zero when the fuzzer finds a crash, a hang or
# a broken property; the input that did it is left in BUILD_DIR/fuzz-artifacts/.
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
cmake --build "$build" --target notation_fuzz

corpus=$build/fuzz-corpus/notation
artifacts=$build/fuzz-artifacts
rm -rf "$corpus"
mkdir -p "$corpus" "$artifacts"
for list in "$root"/data/formulas/*.txt; do
  name=$(basename "$list" .txt)
  while IFS=$'\t' read -r number steps; do
    [[ -z $number || $number == \#* ]] && continue
    printf '%s' "$steps" >"$corpus/$name-$number"
  done <"$list"
done
# The words of the language, so that the fuzzer need not find them letter by letter.
dict=$build/fuzz-corpus/notation.dict
printf '"%s"\n' Rotate repeat times for if otherwise or mod sin cos atan exp sqrt abs PI \
  DoEvents "let waiting user-interface events run" T0 T1 T2 T3 "..." "<>" "<=" ">=" \
  '\xE2\x88\x92' '\xC3\x97' '\xE2\x80\xA6' >"$dict"  # the typographic minus, times, dots

"$build/fuzz/notation_fuzz" -max_total_time="$seconds" -max_len=6000 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -dict="$dict" -artifact_prefix="$artifacts/" \
  "$corpus"
