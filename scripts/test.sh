#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, headless.
# Extra arguments go to ctest (for example: -R tst_zuthread).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if command -v ccache >/dev/null; then ccache -s 2>/dev/null | grep -E '^ *(Hits|Misses)' || true; fi
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
cd build
ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300 "$@"
