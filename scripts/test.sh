#!/usr/bin/env bash
# Install, configure, build and run every test. The README's test command is this script.
# After the normal suite the same tests run again under AddressSanitizer and
# UndefinedBehaviorSanitizer in a second build directory (build-asan), the tests of the run's
# threads under ThreadSanitizer in a third (build-tsan), then each fuzzer runs for a short
# budget (build-fuzz), and last the Windows program is cross-built and tested under wine
# (build-windows).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/test-sanitizers.sh build-asan
bash scripts/test-tsan.sh build-tsan
bash scripts/fuzz.sh build-fuzz
bash scripts/test-windows.sh build-windows build
