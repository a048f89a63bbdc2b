#!/usr/bin/env bash
# Builds the program and the tests of its threads with ThreadSanitizer in a build directory of
# their own (build-tsan, or the directory given as the first argument) and runs them: the
# conversion tests (reading ahead, balancing ahead, the parts of the parent links), the tests
# of the hand-over of blocks, the whole-run tests of the real binary, and the ODBC and server
# tests (the batch pipeline and the watchdog). Only these targets are built, so that the stage
# stays short. A race or a lock-order fault ends the process with status 86, which the program
# never uses, so the end-to-end tests fail on it as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-tsan}"
# JOBS lets a shared machine build with fewer jobs; CI takes every core.
jobs="${JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLEVELIZER_TSAN=ON -DLEVELIZER_BUILD_BENCH=OFF
targets=(levelizer tests_conversion tests_platform tests_e2e tests_database_odbc
         tests_database_postgresql tests_database_mariadb)
cmake --build "$build_dir" -j"$jobs" --target "${targets[@]}"

export TSAN_OPTIONS="halt_on_error=1:exitcode=86:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt"
# The tests of targets left unbuilt appear to ctest as NOT_BUILT placeholders, and the format,
# package and fuzz-corpus tests are no tests of threads: none of them is this stage's. Two
# whole-run tests limit the binary's address space (to run out of memory, and to leave no room
# for a thread), within which the sanitizer's shadow memory cannot be mapped at all.
ctest --test-dir "$build_dir" --output-on-failure -j"$jobs" \
    -E '_NOT_BUILT$|^format$|^package\.|^FuzzCorpus\.|^Reliability\.(MemoryThatRunsOutIsReportedWithThePhaseAndTheRecordsRead|ARunWithoutThreadsWritesTheSameRows)$'
