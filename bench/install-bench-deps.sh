#!/usr/bin/env bash
# Installs what the benchmark needs beyond the build: python3 for bench/run_benchmarks and
# gnuplot for its plot. The tests do not need either, so scripts/install-deps.sh leaves them out.
set -euo pipefail

packages=(python3 gnuplot-nox)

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
