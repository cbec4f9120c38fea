#!/usr/bin/env bash
# Configures the suite into build/ (Ninja, ccache when present) and builds it: everything, or only
# the targets named (scripts/build.sh ZuBrowser ZuBrowserCheck builds those and what they link).
# It runs as many jobs as there are cores, or CMAKE_BUILD_PARALLEL_LEVEL when that is set.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/root}/.cache/ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if [[ $# -gt 0 ]]; then
  cmake --build build -j"$jobs" --target "$@"
else
  cmake --build build -j"$jobs"
fi
