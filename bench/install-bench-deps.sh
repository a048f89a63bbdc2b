#!/usr/bin/env bash
# Installs what the benchmark needs beyond the build: python3 for bench/run_benchmarks and
# gnuplot for its plot; for the optional peers (--peers) PostgreSQL from Debian and DuckDB from
# npm, whose package carries its engine. The tests need none of it, so scripts/install-deps.sh
# leaves them out.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
packages=(python3 gnuplot-nox postgresql)
# A Node.js from elsewhere brings its own npm, which Debian's npm package would conflict with.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

bash "$here/../scripts/apt-install.sh" "${packages[@]}"
# The exact versions of package-lock.json, into bench/peers/node_modules.
npm ci --prefix "$here/peers" --no-audit --no-fund
