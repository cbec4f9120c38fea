#!/usr/bin/env bash
# scripts/run-updater.sh run <install folder> <published folder>: the published folder is checked
# before anything changes, and of the installation's ZuUpdater.ini only [FileServer] host changes
# (to the published folder, as the updater reads it back); every other byte stays.
#
# The updater is a stand-in installed suite (ZU_SUITE) whose bin/ZuUpdater notes that it ran and
# ends as the real one does, with exit code 3.
source "$(dirname "$0")/ScriptTest.sh"
script=$repository/scripts/run-updater.sh

[[ $work =~ ^[A-Za-z0-9/._-]+$ ]] || { echo "the temporary folder $work needs escaping in the ini: set TMPDIR"; exit 1; }
mkdir -p "$work/suite/bin" "$work/suite/lib"
printf '#!/bin/sh\necho "ran in $(pwd)" >> "$ZU_TEST_RUNS"\nexit 3\n' >"$work/suite/bin/ZuUpdater"
chmod 755 "$work/suite/bin/ZuUpdater"
export ZU_SUITE=$work/suite ZU_TEST_RUNS=$work/runs.txt
unset DISPLAY

# install_folder <folder> <ini text (printf format) or - for no ini>
install_folder() {
  rm -rf "$1"
  mkdir -p "$1"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<ConfigInfo configversion="1"/>\n' >"$1/config.xml"
  if [[ $2 != - ]]; then
    printf "$2" >"$1/ZuUpdater.ini"
    chmod 640 "$1/ZuUpdater.ini"
  fi
}

settings='; settings of this installation\n[Security]\n; Only true lets a publication come over plain http.\nallowPlainHttp=true\n\n[FileServer]\nhost=10.0.0.5\nport=7\n\n[Other]\nkey=value\n'

# A published folder that does not exist: refused, nothing written, the updater not started.
install_folder "$work/install" "$settings"
cp "$work/install/ZuUpdater.ini" "$work/before.ini"
rm -f "$ZU_TEST_RUNS"
output=$("$script" run "$work/install" "$work/no such folder" 2>&1)
code=$?
((code != 0)) || fail "missing published folder: exit code 0"
expect_output "missing published folder" "no such folder does not exist" "$output"
expect_same_file "missing published folder: ZuUpdater.ini" "$work/before.ini" "$work/install/ZuUpdater.ini"
[[ ! -e $ZU_TEST_RUNS ]] || fail "missing published folder: the updater was started"

# Rows: name, ini before (printf format, - for none), ini after (printf format, %s the host as
# written), published folder (below $work), host as written.
mkdir -p "$work/published" "$work/公開,v2"
rows=(
  "every other setting kept|$settings|${settings/host=10.0.0.5/host=%s}|published|$work/published"
  "key added to its section|[Security]\nallowPlainHttp=false\n[FileServer]\nport=7\n|[Security]\nallowPlainHttp=false\n[FileServer]\nhost=%s\nport=7\n|published|$work/published"
  "section added after a last line without its end|[Security]\nallowPlainHttp=false|[Security]\nallowPlainHttp=false\n[FileServer]\nhost=%s\n|published|$work/published"
  "CRLF line ends kept|[Security]\r\nallowPlainHttp=false\r\n[FileServer]\r\nhost=old\r\n|[Security]\r\nallowPlainHttp=false\r\n[FileServer]\r\nhost=%s\r\n|published|$work/published"
  "spaced key set, comment and other sections' host kept|[FileServer]\n;host=a comment\n  host = old \n[Security]\nhost=not this one\n|[FileServer]\n;host=a comment\nhost=%s\n[Security]\nhost=not this one\n|published|$work/published"
  "no settings file|-|[FileServer]\nhost=%s\n|published|$work/published"
  "folder name escaped as Qt reads it|[FileServer]\nhost=old\n|[FileServer]\nhost=%s\n|公開,v2|\"$work/\\\\x516c\\\\x958b,v2\""
)
# The last row names its folders relative to the folder the script is started from.
rows+=("relative folders taken from the caller's folder|$settings|${settings/host=10.0.0.5/host=%s}|published|$work/published|relative")
for row in "${rows[@]}"; do
  IFS='|' read -r name before after published host relative <<<"$row"
  install_folder "$work/install" "$before"
  rm -f "$ZU_TEST_RUNS"
  if [[ -n $relative ]]; then
    output=$(cd "$work" && "$script" run install "$published" 2>&1)
  else
    output=$(cd / && "$script" run "$work/install" "$work/$published" 2>&1)
  fi
  code=$?
  ((code == 0)) || fail "$name: exit code $code: $output"
  printf "$after" "$(printf "$host")" >"$work/expected.ini"
  expect_same_file "$name: ZuUpdater.ini" "$work/expected.ini" "$work/install/ZuUpdater.ini"
  if [[ $before != - ]]; then
    mode=$(stat -c %a "$work/install/ZuUpdater.ini")
    [[ $mode == 640 ]] || fail "$name: ZuUpdater.ini's mode became $mode"
  fi
  expect_output "$name: the updater" "^ran in $work/install\$" "$(cat "$ZU_TEST_RUNS" 2>/dev/null)"
  expect_output "$name" "ZuUpdater ended with exit code 3" "$output"
done

finish
