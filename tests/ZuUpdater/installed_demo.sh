#!/bin/sh
# The updater as `cmake --install` leaves it: installed in bin/ with the other programs, its run
# path $ORIGIN/../lib; scripts/run-updater.sh's demo runs that installed updater, in the installed
# layout, without anything of the build folder, headless and with QT_QUICK_BACKEND unset (the test
# gives that environment). The usage text is the comment block only.
#
# usage: installed_demo.sh <source folder> <build folder>
set -eu
source=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/suite" >/dev/null
[ -x "$work/suite/bin/ZuUpdater" ] || fail "no bin/ZuUpdater in the installed suite"
readelf -d "$work/suite/bin/ZuUpdater" | grep -q 'RUNPATH.*\[\$ORIGIN/\.\./lib\]' || fail "the run path is not \$ORIGIN/../lib"

usage=$("$source/scripts/run-updater.sh" 2>&1 || true)
echo "$usage" | grep -q 'scripts/run-updater.sh demo <folder>' || fail "no usage text: $usage"
if echo "$usage" | grep -q 'set -euo'; then fail "the usage text holds a line of the script"; fi

# The update, its log moved by ZU_LOG_DIR: the script shows the run's lines and ends with 0.
output=$(ZU_LOG_DIR="$work/logs" ZU_SUITE="$work/suite" "$source/scripts/run-updater.sh" demo "$work/demo" 2>&1) ||
  fail "the demo failed: $output"
echo "$output"
echo "$output" | grep -q 'ZuUpdater ended with exit code 3' || fail "no end of the updater"
echo "$output" | grep -q '更新完成！' || fail "no update"
grep -q '更新完成！' "$work"/logs/zulog_0_*.log || fail "no log in ZU_LOG_DIR"
[ ! -e "$work/demo/install/bin/log" ] || fail "a log beside the program although ZU_LOG_DIR is set"
grep -q 'app version 2 started' "$work/demo/install/bin/seen.txt" || fail "version 2 did not start"
# Every library of the suite it loads comes from the demo's own lib/.
ldd "$work/demo/install/bin/ZuUpdater" | grep 'libZu' | grep -v "$work/demo/install/bin/../lib/" &&
  fail "a library from elsewhere"

# run against an empty published folder (a local copy): nothing can be fetched, and the script
# says the update failed and ends with 1, although the updater itself ends with 3 as always.
mkdir -p "$work/own" "$work/empty"
sed 's#<TransferMode [^>]*/>#<TransferMode transferKind="3"/>#' "$work/demo/install/bin/config.xml" >"$work/own/config.xml"
grep -q 'transferKind="3"' "$work/own/config.xml" || fail "no local copy in the installation's config.xml"
code=0
output=$(ZU_SUITE="$work/suite" "$source/scripts/run-updater.sh" run "$work/own" "$work/empty" 2>&1) || code=$?
echo "$output"
[ "$code" -eq 1 ] || fail "run against an empty publication ended with $code"
echo "$output" | grep -q 'ZuUpdater ended with exit code 3' || fail "no end of the updater"
echo "$output" | grep -q 'the update failed' || fail "no line saying the update failed"

# The suite's updater rebuilt (one byte more): the script's own copy there is replaced, nothing is
# kept aside as the installation's own.
printf '\n' >>"$work/suite/bin/ZuUpdater"
code=0
output=$(ZU_SUITE="$work/suite" "$source/scripts/run-updater.sh" run "$work/own" "$work/empty" 2>&1) || code=$?
echo "$output"
[ "$code" -eq 1 ] || fail "the second run against an empty publication ended with $code"
cmp -s "$work/suite/bin/ZuUpdater" "$work/own/ZuUpdater" || fail "the rebuilt updater is not in place"
if ls "$work/own" | grep -q 'ZuUpdater.own-'; then fail "the script's own copy was kept as the installation's"; fi
echo "PASS"
