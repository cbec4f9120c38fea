# Sourced by the script tests: a temporary folder removed at the end, checks that print one
# line when they fail, and the result.
set -uo pipefail
repository=$(cd "${1:?usage: $0 <source folder>}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect_same_file <what> <expected file> <actual file>: byte for byte.
expect_same_file() {
  if ! cmp -s "$2" "$3"; then
    fail "$1: the file differs from what was expected"
    diff <(od -c "$2") <(od -c "$3") | head -20
  fi
}

# expect_output <what> <pattern> <text>: the text holds the (grep -E) pattern.
expect_output() {
  grep -Eq -- "$2" <<<"$3" || fail "$1: the output does not say \"$2\": $3"
}

finish() {
  if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
