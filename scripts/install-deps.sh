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
    # the Debian package: dpkg-shlibdeps finds its dependencies
    dpkg-dev
    # benchmarks
    libbenchmark-dev
    # fuzzers: clang with libFuzzer and its sanitizer runtimes
    clang libclang-rt-14-dev
)

bash "$(dirname "$0")/apt-install.sh" "${packages[@]}"
