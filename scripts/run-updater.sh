#!/usr/bin/env bash
# Runs the installed updater against an update published on this machine.
#
#   scripts/run-updater.sh demo <folder>
#       Makes <folder>/install in the installed layout: bin/ holds the updater, version 1 of a
#       small program, its config.xml, ZuUpdater.ini and certs/ (the installation's share of
#       <folder>/certs, a set made by scripts/make-certs.sh); lib/ the updater's libraries. Makes
#       <folder>/published, version 2, which nginx serves over https on a free port of 127.0.0.1
#       with the publisher's pair of <folder>/certs while the updater runs (each run writes that
#       address into the url of both configurations; nginx's configuration names every file
#       relative to <folder>/server, so any folder name serves). Then runs the updater in
#       <folder>/install/bin. Run it again to see "nothing to update" (the install folder is
#       kept); edit <folder>/published (raise configversion, and a file's fileversion and md5) to
#       publish more.
#   scripts/run-updater.sh run <install folder> [<published folder>]
#       Copies the installed updater into an install folder that holds a config.xml and runs it
#       there with the installed libraries. While an updater runs in that folder, or another run
#       of this script holds it, nothing is changed or run: the script says that another instance
#       is running there and ends with exit code 1. The script notes what it copied in
#       ZuUpdater.from-suite: its own earlier copy is replaced by the installed one (not copied
#       again when they are the same); an updater of the installation's own there (another
#       program, not copied by the script) is kept beside it as ZuUpdater.own-<time>, and the
#       script says so. A published folder must exist (else nothing
#       is changed and the script ends with exit code 1); ZuUpdater.ini's [FileServer] host is set
#       to it, the rest of the file kept, so a local copy transfer (transferKind="3") fetches
#       web_config.xml and the files from it. Folders are taken from where the script is started.
#
# The updater comes from an installed suite: ZU_SUITE=<folder> names one that
# `cmake --install build --prefix <folder>` made (build/ is then not needed); unset, the updater
# and its libraries are built (scripts/build.sh ZuUpdater) and installed into build/updater-suite.
# A build or installation that fails ends the script with exit code 1 before anything else is
# changed or run. A signal while it builds or installs (Ctrl-C, which stops the build too; TERM,
# HUP) is told when the build has stopped: the script says that it was interrupted there and ends
# with 128 + the signal's number (130 for Ctrl-C), changing and running nothing.
#
# Locks (flock, let go when the script ends however it ends; the programs it starts do not hold
# them):
# - build/updater-suite.lock, while the script builds the updater set, installs it into
#   build/updater-suite and takes its own links to what it runs from there: two runs never build
#   or install at once, and a run waits (at most 30 minutes, saying so) for another one's build.
#   What the run then runs stays as it was built, whatever later runs install.
# - its links (build/.updater-suite.run.<process>.<6 letters or digits>), until it ends: a run
#   that holds build/updater-suite.lock clears those no run holds, which runs killed outright
#   left, whatever process now has the id in their name.
# - the install folder (run) or the demo folder and its install/bin (demo), from before the build
#   and the check for an updater running there, before anything there changes and until the
#   updater has ended: of two runs for the same folder, run or demo, the one that holds it first
#   goes on; the other changes nothing there, says that another instance is running there (or,
#   for a demo folder, that another run is using it) and ends with exit code 1. A copy of the
#   updater that a run killed outright left there (.ZuUpdater.<6 letters or digits>) is cleared
#   by the next run that holds the folder.
# The boxes and the page shower need a display; without one (no DISPLAY) the program runs on the
# offscreen platform and ZU_UPDATER_AUTO_ANSWER (first, second) answers them, "first" unless set.
# The program always ends with exit code 3; its log is log/zulog_*.log in the folder it ran in, or
# $ZU_LOG_DIR. The script asks it for a report of the run (ZU_UPDATER_REPORT): the lines this run
# logged, shown in the order they were logged, and how the run ended; it says when the log did not
# get them (a log folder that cannot be written). It ends with 0 when the update was made or was
# not due (nothing newer, paused by the publisher, declined) and the program ended as it does, and
# with 1 otherwise: when it failed (the publication or a file could not be fetched or put in
# place, another instance was running, the program crashed), or when the program was killed after
# it had reported how its run ended (which the script then says).
set -euo pipefail
caller="$PWD"
cd "$(dirname "$0")/.."
repository="$PWD"

server_pid=
report=
staged_updater=
suite_links=
host_set=
made_folders=()
waiter=
interrupted=
# What a run leaves behind: the demo's web server, the updater's report, a copy of the updater
# not yet in place, the run's links to the updater set it built; a wait for another run's build;
# when it fails before it changed anything, the folders it made to hold (deepest first, where
# nothing else came meanwhile).
clean_up() {
  local code=$? k
  [[ -z $waiter ]] || kill "$waiter" 2>/dev/null || true
  if ((code != 0)); then
    for ((k = ${#made_folders[@]} - 1; k >= 0; k--)); do rmdir "${made_folders[k]}" 2>/dev/null || true; done
  fi
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  [[ -z $report ]] || rm -rf "$report"
  [[ -z $staged_updater ]] || rm -f "$staged_updater"
  [[ -z $suite_links ]] || rm -rf "$suite_links"
}
trap clean_up EXIT

# The descriptors of the script's locks (see the top of this file): 6 the run's links, 7 the demo
# folder, 8 build/updater-suite.lock, 9 the install folder. A program the script starts is
# started with them closed, so that it (and what it starts in turn) never holds them.
# SuiteLockWait: how long, in seconds, a run waits for another run's build and installation.
SuiteLockWait=1800

# A folder named on the command line (or in ZU_SUITE), relative to where the script was started.
from_caller() {
  if [[ $1 == /* ]]; then echo "$1"; else echo "$caller/$1"; fi
}

usage() {
  # The comment block at the top of this file, without its "#".
  sed -n '2,/^[^#]/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 2
}

# Sets suite to the folder of the installed suite the run takes its updater from: ZU_SUITE, or,
# when it is unset, the updater set built from this tree and installed into build/updater-suite.
# There the run takes hard links (copies where links cannot be made) to what it runs, beside that
# folder, before it lets the lock go: a later run's installation, which writes new files in place
# of the old ones, leaves them as they are. A build or installation that fails ends the script.
prepare_suite() {
  if [[ -n "${ZU_SUITE:-}" ]]; then
    suite=$(from_caller "$ZU_SUITE")
    [[ -x "$suite/bin/ZuUpdater" ]] || { echo "$ZU_SUITE holds no bin/ZuUpdater" >&2; exit 1; }
    suite=$(cd "$suite" && pwd)
    return
  fi
  local installed="$repository/build/updater-suite" left
  mkdir -p "$repository/build"
  # A signal is noted here and told once what it stopped (or what ran to its end) has ended.
  trap 'interrupted=INT' INT
  trap 'interrupted=TERM' TERM
  trap 'interrupted=HUP' HUP
  exec 8>>"$repository/build/updater-suite.lock"
  if ! flock -n 8; then
    echo "run-updater.sh: another run is building or installing the updater set in $installed:" \
         "waiting for it to end (at most $((SuiteLockWait / 60)) minutes)" >&2
    # Waited for in the background, so that a signal ends the wait at once.
    flock -w "$SuiteLockWait" 8 6<&- 7<&- 9<&- &
    waiter=$!
    if ! wait "$waiter"; then
      stop_if_interrupted "while it waited for another run's build"
      echo "run-updater.sh: the other run did not end within $((SuiteLockWait / 60)) minutes: nothing was" \
           "changed or run" >&2
      exit 1
    fi
    waiter=
  fi
  stop_if_interrupted "while it waited for another run's build"
  if ! scripts/build.sh ZuUpdater >&2 6<&- 7<&- 9<&-; then
    stop_if_interrupted "while it built the updater"
    echo "run-updater.sh: the build of the updater failed (see above): nothing was changed or run" >&2
    exit 1
  fi
  stop_if_interrupted "while it built the updater"
  if ! scripts/install-set.sh updater "$installed" >/dev/null 6<&- 7<&- 9<&-; then
    stop_if_interrupted "while it installed the updater set into $installed"
    echo "run-updater.sh: the updater set could not be installed into $installed (see above):" \
         "nothing was changed or run" >&2
    exit 1
  fi
  stop_if_interrupted "while it installed the updater set into $installed"
  # Links that runs killed outright left: every run holds its own until it ends, and makes them
  # while it holds build/updater-suite.lock, as this one does now.
  for left in "$repository"/build/.updater-suite.run.*; do
    [[ -d $left && ! -L $left && ${left##*/} =~ ^\.updater-suite\.run\.[0-9]+\.[A-Za-z0-9]{6}$ ]] || continue
    if flock -n "$left" true 6<&- 7<&- 9<&-; then
      rm -rf "$left"
    fi
  done
  suite_links=$(mktemp -d "$repository/build/.updater-suite.run.$$.XXXXXX")
  exec 6<"$suite_links"
  flock -n 6
  mkdir "$suite_links/bin"
  if ! { cp -al "$installed/lib" "$suite_links/" && ln "$installed/bin/ZuUpdater" "$suite_links/bin/"; } 2>/dev/null; then
    rm -rf "${suite_links:?}"/*
    mkdir "$suite_links/bin"
    cp -a "$installed/lib" "$suite_links/"
    cp -a "$installed/bin/ZuUpdater" "$suite_links/bin/"
  fi
  exec 8>&-
  suite=$suite_links
  trap - INT TERM HUP
  stop_if_interrupted "while it took its links to the updater set"
}

# Ends the script, when a signal came (noted in interrupted), saying that it was interrupted $1
# and that nothing was changed or run; with 128 + the signal's number.
stop_if_interrupted() {
  [[ -n $interrupted ]] || return 0
  echo "run-updater.sh: interrupted ($interrupted) $1: nothing was changed or run" >&2
  case $interrupted in
  INT) exit 130 ;;
  TERM) exit 143 ;;
  *) exit 129 ;;
  esac
}

# hold_folder <descriptor> <folder> <refusal...>: locks folder through descriptor (7 or 9) for the
# rest of the run; when another run holds it (or took it away while this one came to hold it),
# says the refusal and ends the script with exit code 1.
hold_folder() {
  case $1 in
  7) exec 7<"$2" ;;
  9) exec 9<"$2" ;;
  esac
  if ! flock -n "$1" || [[ ! /dev/fd/$1 -ef $2 ]]; then
    echo "run-updater.sh: ${*:3}" >&2
    # What this run made there is the other run's to use now.
    made_folders=()
    exit 1
  fi
}

# make_folder <folder>: makes folder with its missing parents, noting each one made (made_folders)
# so that a run that fails before it changed anything takes them away again.
make_folder() {
  local folder="$1" missing=()
  while [[ ! -e $folder ]]; do
    missing=("$folder" "${missing[@]}")
    folder=$(dirname "$folder")
  done
  mkdir -p "$1"
  made_folders+=("${missing[@]}")
}

# Where the updater in folder $1 writes its log: $ZU_LOG_DIR (relative to that folder, which the
# program makes its working folder), or log/ there.
log_folder() {
  local logs=${ZU_LOG_DIR:-log}
  [[ $logs == /* ]] || logs="$1/$logs"
  echo "$logs"
}

# How many of the lines in file $1 (this run's, from its report) the log folder $2 lacks: those
# the program could not write there. Only the log files of the days the lines are stamped with
# are read.
lines_not_logged() {
  local day file logs=()
  while read -r day; do
    [[ $day =~ ^[0-9]{8}$ ]] || continue
    for file in "$2"/zulog_*_"$day".log; do
      if [[ -f $file && -r $file ]]; then logs+=("$file"); fi
    done
  done < <(cut -c1-10 "$1" | tr -d - | sort -u)
  awk -v lines="$1" 'FILENAME != lines { seen[$0] = 1; next }
                     /^[0-9][0-9][0-9][0-9]-/ && !($0 in seen) { lost++ }
                     END { print lost + 0 }' \
    "${logs[@]}" "$1"
}

# What the run's end reported (the report's outcome $1), said after "it reported".
reported() {
  case $1 in
  updated) echo 'the update as made ("更新完成！"): the new files and config.xml of the new version are in' \
                'place, but what follows (the update records cleared, the start-up commands of an update' \
                'that waits, the highlight pages) may not have been done' ;;
  current) echo 'that nothing newer was published: nothing was installed' ;;
  paused) echo 'that the publisher paused the update: nothing was installed' ;;
  declined) echo 'that the update was declined: nothing was installed' ;;
  esac
}

# Runs the updater in its folder ($1); environment already set by the caller as needed. The
# program ends with 3 whatever happened, so it is asked for a report of this run (ZU_UPDATER_REPORT):
# the lines it logs, in the order it logs them, and how its road ended. Other runs' lines in its
# log (and their time stamps) play no part.
run_updater() {
  local folder="$1"
  if [[ -z "${DISPLAY:-}" ]]; then
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
    export ZU_UPDATER_AUTO_ANSWER="${ZU_UPDATER_AUTO_ANSWER:-first}"
  fi
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  report=$(mktemp -d)
  local code outcome logs ended log lines lost
  logs=$(log_folder "$folder")
  set +e
  (
    exec 6<&- 7<&- 8>&- 9<&-
    cd "$folder" && ZU_UPDATER_REPORT="$report" ./ZuUpdater 2>&1 | grep -v 'propagateSizeHints'
    exit "${PIPESTATUS[0]}"
  )
  code=$?
  set -e
  ended="ended with exit code $code"
  ((code <= 128)) || ended="was killed by signal $(kill -l $((code - 128)) 2>/dev/null || echo $((code - 128)))"
  # The log named, and what it lacks of this run.
  log="its log: $logs"
  lines=0
  [[ ! -s $report/lines ]] || lines=$(grep -c '^[0-9]\{4\}-' "$report/lines" || true)
  if ((lines > 0)); then
    lost=$(lines_not_logged "$report/lines" "$logs")
    if ((lost >= lines)); then
      log="its log, $logs, could not be written: none of this run's $lines lines are there, only in this output"
    elif ((lost > 0)); then
      log="its log, $logs, lacks $lost of this run's $lines lines, which are only in this output"
    fi
  fi
  echo "ZuUpdater ended with exit code $code ($log). What it logged:"
  # Time, source and message of each line.
  [[ ! -s $report/lines ]] || cut -d' ' -f2,4- "$report/lines"
  outcome=$(cat "$report/outcome" 2>/dev/null || true)
  if [[ $code -eq 3 && $outcome == busy ]]; then
    echo "run-updater.sh: another instance is running in $folder: the updater of this run did" \
         "nothing${host_set:+ (this run had set [FileServer] host of ZuUpdater.ini to $host_set)}" >&2
    return 1
  fi
  if [[ ! -e $report/lines ]]; then
    echo "run-updater.sh: ZuUpdater $ended and wrote no report of its run (an updater older than this" \
         "script?), so the script cannot tell how it ended: the update failed as far as it knows ($log)" >&2
    return 1
  fi
  # The program's exit code is 3 whatever happened: the end of its road tells a good run.
  case $outcome in
  updated | current | paused | declined)
    [[ $code -ne 3 ]] || return 0
    echo "run-updater.sh: ZuUpdater $ended after it reported $(reported "$outcome")" >&2
    return 1
    ;;
  esac
  [[ $code -eq 3 ]] || log="ZuUpdater $ended; $log"
  echo "run-updater.sh: the update failed (see what ZuUpdater logged above; $log)" >&2
  return 1
}

# config.xml or web_config.xml of the demo program: version $1, its files' version $2, their
# MD5s $3 and $4; over https from the demo's server (the port is set by each run).
demo_config() {
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ConfigInfo configversion="$1" webConfigKind="1" pauseUpdate="0" showAdvantage="1" projectname="demo">
    <StartupMode startupKind="1">
        <cmd CommandKind="1" key="{5b0e3c1e-8f41-4d6e-9d0a-1f2e3d4c5b6a}" filename="app"/>
    </StartupMode>
    <UpdateMode updateKind="0"/>
    <TransferMode transferKind="2" url="https://127.0.0.1:0"/>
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

# serve_publication <folder>: nginx serves <folder>/published over https with the publisher's pair
# of <folder>/certs, as the HTTP transfer asks for it (demo/<name>.xml for <name>), on a free port
# of 127.0.0.1 that goes to publication_url; it runs until the script ends. Its configuration
# names every file relative to <folder>/server, where it runs with that folder as its prefix
# ("./"): the folder's name, which its syntax could not carry as it stands (spaces, quotes, ";",
# braces, and "$", which it takes for a variable even in quotes), never stands in it.
serve_publication() {
  local folder server port
  folder=$(cd "$1" && pwd)
  server="$folder/server"
  command -v /usr/sbin/nginx >/dev/null || { echo "the demo serves its publication with nginx (package nginx-light)" >&2; exit 1; }
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  mkdir -p "$server"
  cat >"$server/nginx.conf" <<CONF
daemon off;
master_process off;
error_log error.log;
pid nginx.pid;
events { worker_connections 64; }
http {
    access_log access.log;
    client_body_temp_path body;
    proxy_temp_path proxy;
    fastcgi_temp_path fastcgi;
    uwsgi_temp_path uwsgi;
    scgi_temp_path scgi;
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:$port ssl;
        ssl_certificate ../certs/publisher_pub.pem;
        ssl_certificate_key ../certs/publisher_priv.pem;
        location ~ ^/demo/(.+)\.xml\$ { alias ../published/\$1; }
        location / { return 404; }
    }
}
CONF
  (cd "$server" && exec /usr/sbin/nginx -p ./ -c nginx.conf -e error.log) >/dev/null 2>&1 6<&- 7<&- 8>&- 9<&- &
  server_pid=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$server/error.log" >&2; exit 1; }
    sleep 0.05
  done
  publication_url="https://127.0.0.1:$port"
}

demo() {
  local folder="$1"
  local install="$folder/install" bin="$folder/install/bin"
  # Held from before the build, as run holds its install folder: of a demo and a run started
  # together for install/bin, the one that holds it first goes on.
  make_folder "$bin"
  hold_folder 7 "$folder" "another run of run-updater.sh is using $folder: nothing was changed or run;" \
    "run again once it has ended"
  hold_folder 9 "$bin" "another instance is running in $bin (another run of run-updater.sh holds it):" \
    "nothing was changed or run; run again once it has ended"
  prepare_suite
  made_folders=()
  clear_left_copies "$bin"
  mkdir -p "$install/lib" "$folder/published"
  # The updater and its libraries as the suite's installation has them (run path $ORIGIN/../lib),
  # copied anew on every run.
  put_updater "$suite" "$bin/ZuUpdater"
  cp -L "$suite"/lib/libZuUpdate_*.so* "$install/lib/"
  if [[ ! -f "$bin/config.xml" ]]; then
    printf '#!/bin/sh\necho "app version 1 started" >> seen.txt\n' >"$bin/app"
    printf 'version 1\n' >"$bin/readme.txt"
    printf '#!/bin/sh\necho "app version 2 started" >> seen.txt\n' >"$folder/published/app"
    printf 'version 2\n' >"$folder/published/readme.txt"
    chmod 755 "$bin/app"
    md5() { md5sum "$1" | cut -c1-32; }
    demo_config 1 1 "$(md5 "$bin/app")" "$(md5 "$bin/readme.txt")" >"$bin/config.xml"
    demo_config 2 2 "$(md5 "$folder/published/app")" "$(md5 "$folder/published/readme.txt")" \
      >"$folder/published/web_config.xml"
    printf '[Security]\n; Only true lets a publication come over plain http.\nallowPlainHttp=false\n' >"$bin/ZuUpdater.ini"
  fi
  # The run's certificates: the whole set stays beside the installation; the installation holds
  # its authority (for Ice and, limited to the publisher, for https) and the client's pair, never
  # the publisher's key.
  if [[ ! -f "$folder/certs/publisher_pub.pem" ]]; then
    if [[ -e "$folder/certs/cacert.pem" ]]; then
      echo "$folder/certs holds a set without the publisher's pair: remove that folder, and the demo" \
           "makes a new set for its installation and its server" >&2
      exit 1
    fi
    scripts/make-certs.sh "$folder/certs" >/dev/null
    mkdir -p "$bin/certs"
    cp "$folder"/certs/{cacert.pem,publisher_cacert.pem,c_rsa1024_pub.pem,c_rsa1024_priv.pem} "$bin/certs/"
  fi
  serve_publication "$folder"
  sed -i "s#url=\"https://127\.0\.0\.1:[0-9]*\"#url=\"$publication_url\"#" "$bin/config.xml" \
    "$folder/published/web_config.xml"
  echo "The publication: $folder/published, served at $publication_url/demo/"
  run_updater "$bin"
  # The program the start-up command opened writes its line on its own.
  for _ in $(seq 50); do
    [[ -s "$bin/seen.txt" ]] && break
    sleep 0.1
  done
  echo "seen.txt (one line per start of the program):"
  cat "$bin/seen.txt" 2>/dev/null || true
}

# The ids of the processes that run the updater of folder $1 (the file there, whatever its name
# in the process), separated by spaces; empty when none does.
updater_processes() {
  local own="$1/ZuUpdater" exe ids=()
  [[ -e $own ]] || return 0
  for exe in /proc/[0-9]*/exe; do
    if [[ $exe -ef $own ]]; then
      exe=${exe#/proc/}
      ids+=("${exe%/exe}")
    fi
  done
  echo "${ids[*]}"
}

# clear_left_copies <folder>: takes away the copies of the updater not yet in place that runs
# killed outright in put_updater left in folder. The folder is held (descriptor 9), so no run that
# lives has one there.
clear_left_copies() {
  local left
  for left in "$1"/.ZuUpdater.*; do
    if [[ -f $left && ! -L $left && ${left##*/} =~ ^\.ZuUpdater\.[A-Za-z0-9]{6}$ ]]; then rm -f "$left"; fi
  done
}

# put_updater <installed suite> <path>: the suite's updater at path, as a new file renamed over
# what was there (which a process may still be running).
put_updater() {
  staged_updater=$(mktemp "$(dirname "$2")/.ZuUpdater.XXXXXX")
  cp "$1/bin/ZuUpdater" "$staged_updater"
  chmod 755 "$staged_updater"
  mv -f "$staged_updater" "$2"
  staged_updater=
}

# The SHA-256 of file $1.
digest() {
  sha256sum <"$1" | cut -d' ' -f1
}

# run <installation> <installed suite>
# The script notes in ZuUpdater.from-suite the digest of each suite updater it copies in: an
# updater there with that digest is the script's own copy, replaced without a word when the suite's
# differs (a new build); any other updater that differs from the suite's is the installation's own.
run() {
  local folder="$1" suite="$2" own record kept
  own="$folder/ZuUpdater"
  record="$folder/ZuUpdater.from-suite"
  if [[ $own -ef "$suite/bin/ZuUpdater" ]]; then
    : # the suite's own program folder: nothing to copy or note
  elif [[ -e $own || -L $own ]] && cmp -s "$own" "$suite/bin/ZuUpdater"; then
    # The suite's updater already: not written again.
    digest "$own" >"$record"
  else
    if [[ -e $own || -L $own ]] && ! { [[ -f $own && -f $record ]] && [[ $(digest "$own") == "$(head -n1 "$record")" ]]; }; then
      # The installation's own updater, which goes with its own libraries: kept, never overwritten.
      kept="$folder/ZuUpdater.own-$(date +%Y%m%d-%H%M%S)"
      if [[ -e $kept || -L $kept ]]; then
        echo "$kept exists already: $own is not the installed suite's updater and stays; nothing was run" >&2
        exit 1
      fi
      mv "$own" "$kept"
      echo "run-updater.sh: $own is not the installed suite's updater; it is kept as $kept," \
           "and the suite's updater runs in its place (move it back to use it again)"
    fi
    put_updater "$suite" "$own"
    digest "$own" >"$record"
  fi
  export LD_LIBRARY_PATH="$suite/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  run_updater "$(cd "$folder" && pwd)"
}

case "${1:-}" in
demo)
  [[ $# -eq 2 ]] || usage
  demo "$(from_caller "$2")"
  ;;
run)
  [[ $# -ge 2 && $# -le 3 ]] || usage
  install=$(from_caller "$2")
  [[ -f "$install/config.xml" ]] || { echo "$2 holds no config.xml" >&2; exit 1; }
  if [[ $# -eq 3 ]]; then
    # Checked before anything changes: the installation's settings stay as they are.
    published=$(from_caller "$3")
    [[ -d "$published" ]] || { echo "the published folder $3 does not exist; nothing was changed" >&2; exit 1; }
    published=$(cd "$published" && pwd)
  fi
  # A run of this script holds the folder from here until its updater has ended, so that a run
  # started beside it is told at once; an updater running there (started by its program) holds it
  # too: nothing is changed while either works.
  hold_folder 9 "$install" "another instance is running in $install (another run of run-updater.sh" \
    "holds it): nothing was changed or run; run again once it has ended"
  # Found (or built) before anything changes, too.
  prepare_suite
  running=$(updater_processes "$install")
  if [[ -n $running ]]; then
    echo "run-updater.sh: another instance is running in $install (process $running): nothing was" \
         "changed or run; run again once it has ended" >&2
    exit 1
  fi
  clear_left_copies "$install"
  if [[ $# -eq 3 ]]; then
    # Only [FileServer] host changes; the rest of the settings file stays byte for byte.
    scripts/set-ini-value.py "$install/ZuUpdater.ini" FileServer host "$published"
    host_set=$published
  fi
  run "$install" "$suite"
  ;;
*)
  usage
  ;;
esac
