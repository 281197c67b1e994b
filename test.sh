#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite, the core again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing run of
# the readers of outside input.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTESS_SANITIZE=ON -DTESS_WITH_QT=OFF \
      -DTESS_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

tools/fuzz.sh 20 build-fuzz
echo "All tests passed."
