#!/usr/bin/env bash
# Installs what the benchmark needs beyond the build: python3 for bench/run_benchmarks and
# gnuplot for its plot. The tests do not need either, so scripts/install-deps.sh leaves them out.
set -euo pipefail

packages=(python3 gnuplot-nox)

bash "$(dirname "$0")/../scripts/apt-install.sh" "${packages[@]}"
