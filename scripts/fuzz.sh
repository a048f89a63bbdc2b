#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in a
# build directory of their own (build-fuzz, or the first argument) and runs each one for a
# short budget, all at once, starting from its seed corpus in fuzz/corpus/<fuzzer>/. New inputs
# the fuzzers find go to the build directory, not to the repository's corpus; a failing input
# is kept there too, and the command to replay it is printed.
#
# FUZZ_SECONDS sets the budget of each fuzzer (default 30); FUZZ_SEED the seed of its
# mutations (default 1, so that a run repeats what an earlier run on the same corpus tried;
# 0 lets libFuzzer pick one); JOBS the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
seed="${FUZZ_SEED:-1}"
jobs="${JOBS:-$(nproc)}"
fuzzers=(command_line text_conversions name_quoting)

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLEVELIZER_FUZZ=ON -DLEVELIZER_WITH_QT=OFF -DLEVELIZER_BUILD_TESTS=OFF \
    -DLEVELIZER_BUILD_BENCH=OFF
cmake --build "$build_dir" -j"$jobs" --target "${fuzzers[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1"
build_dir="$(cd "$build_dir" && pwd)"
pids=()
for name in "${fuzzers[@]}"; do
    work="$build_dir/fuzz-work/$name"
    rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
    "$build_dir/fuzz/fuzz_$name" -max_total_time="$seconds" -seed="$seed" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/corpus" "$PWD/fuzz/corpus/$name" \
        >"$work/log" 2>&1 &
    pids+=($!)
done

passed=0
failed=0
for i in "${!fuzzers[@]}"; do
    name="${fuzzers[$i]}"
    work="$build_dir/fuzz-work/$name"
    if wait "${pids[$i]}"; then
        passed=$((passed + 1))
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
        echo "fuzz_$name: ${runs:-?} inputs in ${seconds} s, no failure"
    else
        failed=$((failed + 1))
        echo "fuzz_$name FAILED; its log:"
        tail -n 60 "$work/log"
        for artifact in "$work"/artifacts/*; do
            [ -e "$artifact" ] || continue
            echo "failing input (replay: $build_dir/fuzz/fuzz_$name $artifact):"
            od -A x -t x1z "$artifact" | head -n 20
        done
    fi
done
# Worded unlike a test run's closing line: the fuzzers are not the test count.
echo "fuzz runs: $passed clean, $failed with a finding"
[ "$failed" -eq 0 ]
