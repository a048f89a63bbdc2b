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
    # real servers that the tests start on loopback for themselves, and their ODBC drivers
    postgresql mariadb-server odbc-postgresql odbc-mariadb
    # the settings window and its tests
    # (xcb: the display probe; xdotool: the test that closes the start-up message on Xvfb)
    qt6-base-dev libxcb1-dev xvfb xauth x11-utils xdotool
    # the Debian package: dpkg-shlibdeps finds its dependencies, lintian checks the package
    # (and with man-db the manual page's troff warnings)
    dpkg-dev lintian man-db
    # benchmarks
    libbenchmark-dev
    # fuzzers: clang with libFuzzer and its sanitizer runtimes
    clang libclang-rt-14-dev
    # the Windows build: MinGW-w64, wine (64-bit alone serves) to run it, groff for the
    # manual as text, NSIS for the installer
    g++-mingw-w64-x86-64-posix wine wine64 groff-base nsis
)
# npm fetches the SQLite amalgamation for the Windows build. A Node.js from elsewhere (such as
# NodeSource's) brings its own npm and conflicts with Debian's package.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(npm)
fi

bash "$(dirname "$0")/apt-install.sh" "${packages[@]}"
