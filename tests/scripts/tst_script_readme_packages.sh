#!/usr/bin/env bash
# The README's package list for a build without the scripts is scripts/install-deps.sh's list, in
# the same order.
source "$(dirname "$0")/ScriptTest.sh"

readme=$(sed -n '/^apt-get install --no-install-recommends/,/^```/p' "$repository/README.md" |
         sed '1d;$d' | tr -d '\\' | xargs)
script=$(sed -n '/^PKGS=(/,/^)/p' "$repository/scripts/install-deps.sh" | sed '1d;$d' | xargs)
[[ -n $script ]] || fail "no package list found in scripts/install-deps.sh"
[[ $readme == "$script" ]] || fail "README lists: $readme
scripts/install-deps.sh installs: $script"

finish
