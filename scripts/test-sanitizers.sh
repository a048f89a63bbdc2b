#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build directory of their own (build-asan, or the directory given as the first argument) and
# runs every test there. Any memory error, leak or undefined behaviour fails the test in which
# it happens; the end-to-end tests run the instrumented binary, so it is checked as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-asan}"
# JOBS lets a shared machine build with fewer jobs; CI takes every core.
jobs="${JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLEVELIZER_SANITIZE=ON -DLEVELIZER_BUILD_BENCH=OFF
cmake --build "$build_dir" -j"$jobs"

# Leak reports stay on; only fontconfig's process-long caches, reached by the Qt offscreen
# tests, are suppressed (the file says why). A finding ends the process with status 86, which
# the program itself never uses: the end-to-end tests, which expect 0 or 1 from the binary,
# then fail too, instead of taking a report for an ordinary failed run.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:exitcode=86"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0:exitcode=86"
export UBSAN_OPTIONS="print_stacktrace=1:exitcode=86"
ctest --test-dir "$build_dir" --output-on-failure -j"$jobs"
