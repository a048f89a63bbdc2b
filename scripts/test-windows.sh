#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with MinGW-w64, runs the tests under wine,
# and checks that the demonstration's run gives under wine exactly what it gives on Linux.
#
#   bash scripts/test-windows.sh [BUILD_DIR [LINUX_BUILD_DIR]]     (build-windows, build)
#
# The Linux program to compare with is the one in LINUX_BUILD_DIR (scripts/test.sh has just
# built it); on a fresh clone it is built there first. Wine keeps its own folder inside the
# build directory; a person's ~/.wine is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-windows}"
linux_build="${2:-build}"

if [ ! -x "$linux_build/src/levelizer" ]; then
    cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$linux_build" -j"$(nproc)" --target levelizer
fi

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

# Without a display, as on a build machine: a run without switches then takes the console and
# waits for nobody.
env -u DISPLAY -u WAYLAND_DISPLAY ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
env -u DISPLAY -u WAYLAND_DISPLAY \
    bash tests/windows/demo_matches_linux.sh "$linux_build/src/levelizer" "$build/bin/levelizer.exe"

# The zip as a user unpacks it, and the installer as a user runs it: silently into this wine
# folder, the sample from the installed folder and by name through PATH, then uninstalled
# without a trace.
cmake --build "$build" --target package installer >/dev/null
bash tests/windows/zip_package_test.sh "$build"/package/levelizer-*-win64.zip
wineserver -w
bash tests/windows/installer_test.sh "$build"/package/levelizer-*-win64.exe

# The native window on a display of its own, once every other wine process has ended, so that
# wine's desktop belongs to that display: both windows found by their caption, the message
# over the window, and closing it ends the program.
# Its layout, tab order, masked password and buttons are tested there too (skipped above,
# where no window can be made).
wineserver -w
xvfb-run -a -s '-screen 0 1024x768x24' \
    wine "$build/bin/tests_launch.exe" --gtest_filter='Win32SettingsWindowTest.*' --gtest_brief=1
wineserver -w
LEVELIZER_EXE="$PWD/$build/bin/levelizer.exe" xvfb-run -a -s '-screen 0 1024x768x24' \
    bash tests/launch/qt/xvfb_startup.sh "$PWD/tests/windows/wine-levelizer.sh"
# Started as the host starts it (a GUI process without console or standard handles): an error
# that ends the run waits in a box on the display, found by its caption and read and closed by
# the stand-in host; a logged outcome shows none.
wineserver -w
LEVELIZER_REQUIRE_DESKTOP=1 xvfb-run -a -s '-screen 0 1024x768x24' \
    wine "$build/bin/tests_e2e.exe" --gtest_filter='HostStart.*' --gtest_brief=1
