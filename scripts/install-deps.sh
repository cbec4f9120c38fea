#!/usr/bin/env bash
# Installs every Debian package the suite needs to build, test and run.
# Packages already installed are skipped, so a second run costs a fraction of a second.
set -euo pipefail

PKGS=(
  cmake g++ ninja-build ccache pkg-config git openssl libssl-dev socat xvfb xauth libgl1-mesa-dri
  qtbase5-dev qtbase5-dev-tools qtdeclarative5-dev qtdeclarative5-dev-tools qttools5-dev-tools
  libqt5webkit5-dev qtscript5-dev libqt5serialport5-dev libqt5svg5-dev
  libqt5sql5-sqlite libqt5sql5-odbc unixodbc-dev odbcinst libsqliteodbc libsqlite3-dev tdsodbc odbc-mdbtools
  qml-module-qtquick2 qml-module-qtquick-controls qml-module-qtquick-controls2
  qml-module-qtquick-particles2 qml-module-qtquick-layouts qml-module-qtquick-window2 qml-module-qttest
  libquazip1-qt5-dev libzeroc-ice-dev zeroc-ice-compilers zeroc-ice-slice zeroc-glacier2
  nginx-light fonts-wqy-microhei valgrind curl python3 time
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "error: installing packages needs root (run as root, or install the list above)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
