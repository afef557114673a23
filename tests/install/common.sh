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
      echo share/man/man1/lintoradesk-cli.1.gz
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

# The package's copyright file, in Debian's machine-readable format, under root $1 (the prefix).
check_copyright() {
  local file="$1/share/doc/lintoradesk/copyright" text
  [ -f "$file" ] || fail "no $file"
  text="$(cat "$file")"
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' <<<"$text" ||
    fail "the copyright file names no format: $text"
  grep -qx 'Files: \*' <<<"$text" || fail "the copyright file covers no files: $text"
  grep -q '^Copyright: .*LintoraDesk' <<<"$text" || fail "the copyright file names no holder: $text"
  grep -q '^License: ' <<<"$text" || fail "the copyright file names no licence: $text"
}

# The manual pages under root $1 (the prefix): each renders with man, names its program and holds
# every option of the program's --help (and every command of the command line), with the programs
# in root $1/bin. $2 is 1 when the command line is there.
check_manual_pages() {
  local root="$1" has_cli="$2" program page rendered help option command
  local programs=(lintoradesk)
  [ "$has_cli" = 1 ] && programs+=(lintoradesk-cli)
  for program in "${programs[@]}"; do
    page="$root/share/man/man1/$program.1.gz"
    [ -f "$page" ] || fail "no manual page $page"
    gzip -t "$page" || fail "$page is no gzip file"
    rendered="$(MANWIDTH=120 LC_ALL=C.UTF-8 man -l "$page" 2>"$work/man.err")" ||
      fail "man could not show $page: $(cat "$work/man.err")"
    [ ! -s "$work/man.err" ] || fail "man warned about $page: $(cat "$work/man.err")"
    grep -qE "^ +$program - " <<<"$rendered" || fail "the page of $program does not name it: $rendered"
    help="$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/$program" --help)"
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
      grep -qF -- "$option" <<<"$rendered" || fail "the page of $program lacks $option"
    done
    for command in $(sed -n '/^Commands:/,/^$/p' <<<"$help" | awk 'NR > 1 && NF {print $1}'); do
      grep -qE "^ +$command\$" <<<"$rendered" || fail "the page of $program has no section for $command"
    done
  done
}
