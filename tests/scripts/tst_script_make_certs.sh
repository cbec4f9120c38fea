#!/usr/bin/env bash
# scripts/make-certs.sh <folder>: makes a whole set in a folder that holds none; refuses, and
# changes nothing, a folder that holds any file of a set unless asked with --replace; a folder's
# other files are left alone either way.
source "$(dirname "$0")/ScriptTest.sh"
script=$repository/scripts/make-certs.sh
set_files=(cacert.pem publisher_cacert.pem s_rsa1024_pub.pem s_rsa1024_priv.pem c_rsa1024_pub.pem
           c_rsa1024_priv.pem router_pub.pem router_priv.pem publisher_pub.pem publisher_priv.pem)

# listing <folder>: every file with its mode and content hash, in name order.
listing() {
  (cd "$1" && for file in *; do echo "$file $(stat -c %a "$file") $(sha256sum <"$file" | cut -c1-64)"; done)
}

# expect_whole_set <what> <folder>: every file there, each pair signed by the folder's authority.
expect_whole_set() {
  local file
  for file in "${set_files[@]}"; do
    [[ -s $2/$file ]] || fail "$1: no $file"
  done
  for pair in s_rsa1024 c_rsa1024 router publisher; do
    openssl verify -CAfile "$2/cacert.pem" "$2/${pair}_pub.pem" >/dev/null 2>&1 \
      || fail "$1: ${pair}_pub.pem is not signed by the folder's cacert.pem"
  done
}

# A new folder, and one holding other files only: a whole set, the other files kept.
output=$("$script" "$work/new/certs" 2>&1) || fail "new folder: refused: $output"
expect_whole_set "new folder" "$work/new/certs"
mkdir -p "$work/other"
echo "kept" >"$work/other/readme.txt"
output=$("$script" "$work/other" 2>&1) || fail "folder with other files: refused: $output"
expect_whole_set "folder with other files" "$work/other"
[[ $(cat "$work/other/readme.txt") == kept ]] || fail "folder with other files: readme.txt changed"

# Refused: a whole set, and folders holding one file of a set (a key alone, the authority alone).
mkdir -p "$work/key only" "$work/authority only"
echo "a key" >"$work/key only/publisher_priv.pem"
cp "$work/new/certs/cacert.pem" "$work/authority only/"
for folder in "$work/new/certs" "$work/key only" "$work/authority only"; do
  before=$(listing "$folder")
  output=$("$script" "$folder" 2>&1)
  code=$?
  ((code != 0)) || fail "$folder: made a set over what the folder held"
  expect_output "$folder: the message" "$folder already holds a set" "$output"
  expect_output "$folder: the message" "--replace" "$output"
  [[ $(listing "$folder") == "$before" ]] || fail "$folder: the folder changed"
done

# Asked: --replace makes a new set over the old one.
before=$(listing "$work/new/certs")
output=$("$script" --replace "$work/new/certs" 2>&1) || fail "--replace: refused: $output"
expect_whole_set "--replace" "$work/new/certs"
[[ $(listing "$work/new/certs") != "$before" ]] || fail "--replace: nothing changed"

finish
