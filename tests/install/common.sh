# Shared by the install and package tests: a temporary folder removed at the end, failure reports,
# and the list of files an installation holds.

work="$(mktemp -d "${TMPDIR:-/tmp}/lintora-install-test.XXXXXX")"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files under the installation prefix, one a line, sorted: expected-files.txt, plus the
# command-line checker when the build has it ($1 is 1 then).
expected_files() {
  {
    cat "$(dirname "${BASH_SOURCE[0]}")/expected-files.txt"
    if [ "$1" = 1 ]; then
      echo bin/lintoradesk-cli
    fi
  } | LC_ALL=C sort
}

# Fails with both lists when they differ.
same_files() {
  local what="$1" expected="$2" actual="$3"
  if ! diff -u <(echo "$expected") <(echo "$actual") >&2; then
    fail "$what does not hold exactly the expected files (- expected, + found)"
  fi
}
