#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite, the whole suite again (window and
# end-to-end tests included) under AddressSanitizer and UndefinedBehaviorSanitizer, and a
# short fuzzing run of the readers of outside input.
#   TESS_JOBS=N ./test.sh    builds and tests N at a time (default: every processor)
# Quiet when all is well: the build's progress and the passing tests are kept in a log in
# each build folder (build.log, test.log); warnings, errors and the output of a failing
# test are printed in full.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs=${TESS_JOBS:-$(nproc)}
# The window tests draw off the screen, whatever display there is.
export QT_QPA_PLATFORM=offscreen

# Make's and Ninja's progress lines.
build_progress='^\[ *[0-9]+(%|/[0-9]+)\] |^Consolidate compiler generated dependencies'
# ctest's line as a test starts, and its line for a test that passed.
test_progress='^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$'

build() {
  local dir=$1
  echo "== build $dir"
  cmake --build "$dir" -j"$jobs" 2>&1 | tee "$dir/build.log" | { grep -Ev "$build_progress" || true; }
}

run_tests() {
  local dir=$1
  echo "== tests in $dir"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" 2>&1 | tee "$dir/test.log" |
    { grep -Ev "$test_progress" || true; }
}

# Optimised, but less than the programs (-O1 compiles in half the time of -O2, and the
# results are the same: floating point is never contracted), and without debug information,
# which lengthens the build a good deal on a small machine; the sanitizer tree below keeps it
# for its reports. The benchmarks are built here so that they keep compiling, but are
# measured in a Release tree (README, "Speed").
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
      -DTESS_WERROR=ON >/dev/null
build build-test
run_tests build-test

# Unoptimised: with both sanitizers GCC takes about three times as long for -O1 as for -O0,
# and the suite runs fast enough either way. No benchmarks: their timings mean nothing here.
# Line tables are all the reports need of the debug information.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DTESS_SANITIZE=ON -DTESS_WITH_QT=ON \
      -DTESS_BENCH=OFF >/dev/null
build build-sanitize
ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests build-sanitize

tools/fuzz.sh 10 build-fuzz
echo "All tests passed."
