#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the browser with its local servers on
# 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [[ ! -x build/bin/ZuBrowser ]]; then
  echo "The browser program is not built yet: the libraries and their tests are all there is so far."
  exit 0
fi
exec build/bin/ZuBrowser
