#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with MinGW-w64, runs the tests under wine,
# and checks that the demonstration's run gives under wine exactly what it gives on Linux.
#
#   bash scripts/test-windows.sh [BUILD_DIR [LINUX_BUILD_DIR]]     (build-windows, build)
#
# The Linux program to compare with is the one in LINUX_BUILD_DIR (scripts/test.sh has just
# built it). Wine keeps its own folder inside the build directory; a person's ~/.wine is never
# touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-windows}"
linux_build="${2:-build}"

sqlite=$(bash scripts/windows-sqlite.sh)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake \
    -DSQLite3_INCLUDE_DIR="$sqlite" -DSQLite3_LIBRARY="$sqlite/libsqlite3.a"
cmake --build "$build" -j"$(nproc)"

export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all
# Wine's first start makes its folder; done once here so that the tests, which start in
# parallel, find it ready and nothing of the setting-up lands in their output.
wineboot -u >/dev/null 2>&1
wineserver -w
trap 'wineserver -k 2>/dev/null || true' EXIT

ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
bash tests/windows/demo_matches_linux.sh "$linux_build/src/levelizer" "$build/bin/levelizer.exe"
