#!/usr/bin/env bash
# Fuzzes the readers of outside input for a while: the settings file, the formula compiler
# (with the evaluator of what it compiles), and the recipes of pictures, palette files and the
# pictures palettes are taken from.
#   tools/fuzz.sh SECONDS [BUILD_DIR]
# Configures a clang build with the fuzz targets (default build dir: build-fuzz), builds them,
# and runs each for SECONDS seconds on a scratch corpus seeded from the project's own files.
# Prints one line per target (runs, coverage, corpus, findings); the build's and the fuzzers'
# own output is kept in BUILD_DIR/fuzz-logs/. Exits non-zero when a fuzzer finds a crash, a
# hang, too much memory or a broken property; the input that did it is left in
# BUILD_DIR/fuzz-artifacts/.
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

targets=(ini_fuzz notation_fuzz formats_fuzz show_fuzz)
logs=$build/fuzz-logs
mkdir -p "$logs"
# The end of a log, where a failed step says why.
failed() {
  echo "$0: $1 failed; the end of $2:" >&2
  tail -n 40 "$2" >&2
  exit 2
}
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESS_FUZZ=ON -DTESS_WITH_QT=OFF -DTESS_TESTS=OFF -DTESS_BENCH=OFF >"$logs/build.log" 2>&1 ||
  failed "configuring" "$logs/build.log"
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >>"$logs/build.log" 2>&1 ||
  failed "building" "$logs/build.log"

artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

# A fresh corpus for a target, seeded by the function `seed_<target>`.
corpus_of() {
  local corpus=$build/fuzz-corpus/$1
  rm -rf "$corpus"
  mkdir -p "$corpus"
  echo "$corpus"
}

seed_ini_fuzz() { cp "$root"/tests/data/*.ini "$1"/; }

seed_notation_fuzz() {
  local list name number steps
  for list in "$root"/data/formulas/*.txt; do
    name=$(basename "$list" .txt)
    while IFS=$'\t' read -r number steps; do
      [[ -z $number || $number == \#* ]] && continue
      printf '%s' "$steps" >"$1/$name-$number"
    done <"$list"
  done
}

seed_show_fuzz() {
  printf 'format=1\nhold=20\nfade=2\ncycling=on\nspeed=0.25\ndirection=backward\nslots=3-12\nmonitors=1\npictures=different\n' \
    >"$1/all.show"
  printf '# by hand\r\nhold = 2.5\r\nslots=all\r\nmonitors=all\r\npictures=same' >"$1/crlf.show"
}

seed_formats_fuzz() {
  cp "$root"/tests/data/recipe.* "$root"/tests/data/palette.* "$root"/tests/data/picture-*.png \
    "$root"/tests/data/picture-*.jpg "$1"/
  # Colour libraries: hex and Lab, quotes, a header, semicolons with decimal commas.
  printf 'name,hex\r\n"Red, deep",#C00000\r\nGrey,50,0,0\r\n' >"$1/library.csv"
  printf 'Бирюза;65,5;-40,25;-10\nБелый;FFFFFF\n' >"$1/library-ru.csv"
}

# The words of the formula language, so that the fuzzer need not find them letter by letter.
notation_dict=$build/fuzz-corpus/notation.dict
mkdir -p "$build/fuzz-corpus"
printf '"%s"\n' Rotate repeat times for if otherwise or mod sin cos atan exp sqrt abs PI \
  DoEvents "let waiting user-interface events run" T0 T1 T2 T3 "..." "<>" "<=" ">=" \
  '\xE2\x88\x92' '\xC3\x97' '\xE2\x80\xA6' >"$notation_dict"  # the typographic minus, times, dots

declare -A max_len=([ini_fuzz]=16384 [notation_fuzz]=6000 [formats_fuzz]=65536 [show_fuzz]=4096)
declare -A extra=([ini_fuzz]="" [notation_fuzz]="-dict=$notation_dict" [formats_fuzz]="" [show_fuzz]="")

# One line of what a target's log says: how many inputs it ran, the coverage and corpus it
# reached, and what it found.
summary() {
  local target=$1 log=$2 status=$3
  local runs cov found
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  # The last progress line: "#123456 DONE cov: 1234 ft: 5678 corp: 321/45Kb ...".
  cov=$(grep -E '^#[0-9]+' "$log" | tail -n 1 |
    sed -nE 's/.*cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 edges, \2 features, corpus \3/p')
  if [[ $status == 0 ]]; then
    found="nothing found"
  else
    found="FOUND: $(grep -m 1 -E 'ERROR: |==[0-9]+== |deadly signal|Test unit written' "$log" |
      sed -E 's/^==[0-9]+== ?//' || true)"
    found+=" ($(grep -o "Test unit written to .*" "$log" | head -n 1 | sed 's/Test unit written to //'))"
  fi
  printf '%-14s %s runs, %s; %s\n' "$target:" "${runs:-?}" "${cov:-no coverage reported}" "$found"
}

findings=0
for target in "${targets[@]}"; do
  corpus=$(corpus_of "$target")
  "seed_$target" "$corpus"
  log=$logs/$target.log
  status=0
  # shellcheck disable=SC2086  # the extra options are words
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 ${extra[$target]} -artifact_prefix="$artifacts/" \
    "$corpus" >"$log" 2>&1 || status=$?
  summary "$target" "$log" "$status"
  [[ $status == 0 ]] || findings=$((findings + 1))
done
echo "fuzzing: $seconds s a target; the full output is in $logs/"
exit $((findings > 0))
