#!/usr/bin/env bash
# Runs the updater (build/bin/ZuUpdater) against an update published on this machine.
#
#   scripts/run-updater.sh demo <folder>
#       Makes <folder>/install (version 1 of a small program, its config.xml and ZuUpdater.ini) and
#       <folder>/published (version 2, fetched by local copy), then runs the updater in the install
#       folder. Run it again to see "nothing to update" (the install folder is kept); edit
#       <folder>/published (raise configversion and a file's fileversion) to publish more.
#   scripts/run-updater.sh run <install folder> [<published folder>]
#       Copies the built updater into an install folder that holds a config.xml and runs it there.
#       With a published folder, ZuUpdater.ini names it, so a local copy transfer
#       (transferKind="3") fetches web_config.xml and the files from it.
#
# The boxes and the page shower need a display; without one (no DISPLAY) the program runs on the
# offscreen platform and ZU_UPDATER_AUTO_ANSWER (first, second) answers them, "first" unless set.
# The program always ends with exit code 3; its log is <install folder>/log/zulog_*.log.
set -euo pipefail
cd "$(dirname "$0")/.."
repository="$PWD"

usage() {
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

build_updater() {
  if [[ ! -d build ]]; then
    cmake -S . -B build -G Ninja >/dev/null
  fi
  cmake --build build -j3 --target ZuUpdater >/dev/null
}

run_in() {
  local install
  install="$(cd "$1" && pwd)"
  cp "$repository/build/bin/ZuUpdater" "$install/ZuUpdater"
  if [[ -z "${DISPLAY:-}" ]]; then
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
    export ZU_UPDATER_AUTO_ANSWER="${ZU_UPDATER_AUTO_ANSWER:-first}"
  fi
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  local before code
  before=$( (cat "$install"/log/zulog_*.log 2>/dev/null || true) | wc -l)
  set +e
  (cd "$install" && ./ZuUpdater 2>&1 | grep -v 'propagateSizeHints'; exit "${PIPESTATUS[0]}")
  code=$?
  set -e
  echo "ZuUpdater ended with exit code $code. What it logged:"
  (cat "$install"/log/zulog_*.log 2>/dev/null || true) | sort -s -k1,2 | tail -n +"$((before + 1))" |
    cut -d' ' -f2,4-
}

write_ini() {
  printf '[FileServer]\nhost=%s\n' "$(cd "$2" && pwd)" >"$1/ZuUpdater.ini"
}

# config.xml or web_config.xml of the demo program: version $1, its program's version $2.
demo_config() {
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ConfigInfo configversion="$1" webConfigKind="1" pauseUpdate="0" showAdvantage="1" projectname="demo">
    <StartupMode startupKind="1">
        <cmd CommandKind="1" key="{5b0e3c1e-8f41-4d6e-9d0a-1f2e3d4c5b6a}" filename="app"/>
    </StartupMode>
    <UpdateMode updateKind="0"/>
    <TransferMode transferKind="3"/>
    <BeforeCommands/>
    <AfterCommands>
        <cmd CommandKind="5" key="{0f9e8d7c-6b5a-4c3d-8e2f-1a0b9c8d7e6f}" cmdText="sh -c &quot;echo updated to $1 &gt;&gt; history.txt&quot;" isExecuteOnce="1"/>
    </AfterCommands>
    <Files>
        <file FileKind="0" filename="app" fileversion="$2" md5="$3"/>
        <file FileKind="0" filename="readme.txt" fileversion="$2" md5="$4"/>
    </Files>
</ConfigInfo>
EOF
}

demo() {
  local folder="$1"
  if [[ -f "$folder/install/config.xml" ]]; then
    build_updater
    run_in "$folder/install"
    return
  fi
  mkdir -p "$folder/install" "$folder/published"
  printf '#!/bin/sh\necho "app version 1 started" >> seen.txt\n' >"$folder/install/app"
  printf 'version 1\n' >"$folder/install/readme.txt"
  printf '#!/bin/sh\necho "app version 2 started" >> seen.txt\n' >"$folder/published/app"
  printf 'version 2\n' >"$folder/published/readme.txt"
  chmod 755 "$folder/install/app"
  md5() { md5sum "$1" | cut -c1-32; }
  demo_config 1 1 "$(md5 "$folder/install/app")" "$(md5 "$folder/install/readme.txt")" \
    >"$folder/install/config.xml"
  demo_config 2 2 "$(md5 "$folder/published/app")" "$(md5 "$folder/published/readme.txt")" \
    >"$folder/published/web_config.xml"
  write_ini "$folder/install" "$folder/published"
  build_updater
  run_in "$folder/install"
  sleep 1
  echo "seen.txt (one line per start of the program):"
  cat "$folder/install/seen.txt" 2>/dev/null || true
}

case "${1:-}" in
demo)
  [[ $# -eq 2 ]] || usage
  demo "$2"
  ;;
run)
  [[ $# -ge 2 && $# -le 3 ]] || usage
  [[ -f "$2/config.xml" ]] || { echo "$2 holds no config.xml" >&2; exit 1; }
  if [[ $# -eq 3 ]]; then
    write_ini "$2" "$3"
  fi
  build_updater
  run_in "$2"
  ;;
*)
  usage
  ;;
esac
