#!/usr/bin/env bash
# Installs one install set of build/ (build/install-sets/<name>.txt: programs and the suite's
# libraries they load, see cmake/ZuLibrary.cmake) into a folder, component by component, so that
# a build of only those targets installs:
#
#   scripts/install-set.sh <name> <folder>
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -ne 2 ]]; then
  echo "usage: scripts/install-set.sh <name> <folder>" >&2
  exit 2
fi
set_file=build/install-sets/$1.txt
[[ -f $set_file ]] || { echo "no install set $1 in build/ (configure first: scripts/build.sh)" >&2; exit 1; }
while read -r component; do
  cmake --install build --prefix "$2" --component "$component"
done <"$set_file"
