#!/bin/sh
# Runs the command lines of the README's "Try it now" block exactly as written, from a folder
# whose "build" is this build, headless, with the environment the test gives (QT_QUICK_BACKEND
# and XDG_RUNTIME_DIR unset, as in a plain root shell; the temporary folder is the test's own):
# each must end with 0, leave the PNG file it names and print nothing.
#
# usage: readme_tryitnow.sh <README.md> <build folder>
set -eu
readme=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build" "$work/build"
awk '/^## Try it now/ { inside = 1; next } /^## / { inside = 0 }
     inside && /^```sh/ { block = 1; next } inside && /^```/ { block = 0 } inside && block' "$readme" \
  >"$work/lines"
count=0
while IFS= read -r line; do
  [ -n "$line" ] || continue
  count=$((count + 1))
  echo "running: $line"
  status=0
  output=$(cd "$work" && TMPDIR="$work" sh -c "$line" </dev/null 2>&1) || status=$?
  [ "$status" -eq 0 ] || { echo "failed ($status): $line"; echo "$output"; exit 1; }
  [ -z "$output" ] || { echo "printed more than its picture: $line"; echo "$output"; exit 1; }
  picture=${line##* }
  [ -s "$work/$picture" ] || { echo "no picture $picture from: $line"; exit 1; }
done <"$work/lines"
[ "$count" -ge 3 ] || { echo "the README's Try it now block holds $count lines"; exit 1; }
echo "all $count lines passed"
