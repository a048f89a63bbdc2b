#!/usr/bin/env bash
# Installs every Debian package that building, testing and demonstrating Levelizer needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    # build and tests
    cmake g++ make pkg-config clang-format
    googletest libgtest-dev libgmock-dev
    # the embedded default database
    libsqlite3-dev sqlite3
    # ODBC: the driver manager, FreeTDS for SQL Server, and the SQLite driver the tests use
    unixodbc unixodbc-dev tdsodbc libsqliteodbc
    # the settings window and its tests
    # (xcb: the display probe; xdotool: the test that closes the start-up message on Xvfb)
    qt6-base-dev libxcb1-dev xvfb xauth x11-utils xdotool
    # the Debian package: dpkg-shlibdeps finds its dependencies
    dpkg-dev
    # benchmarks
    libbenchmark-dev
    # fuzzers: clang with libFuzzer and its sanitizer runtimes
    clang libclang-rt-14-dev
)

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
