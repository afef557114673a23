#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the installation: exactly the expected
# files; the installed program's command line; its settings in the user's configuration folder
# when it is started with a fresh HOME; and a Lintora.ini beside the program still read and written.
# Arguments: the build folder, the project version, 1 when the build has lintoradesk-cli.
set -euo pipefail
build="$1"
version="$2"
has_cli="$3"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

dest="$work/dest"
DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
installed_files() { (cd "$dest" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); }
expected="$(expected_files "$has_cli" | sed 's|^|usr/|')"
same_files "The installation" "$expected" "$(installed_files)"

program="$dest/usr/bin/lintoradesk"
check_copyright "$dest/usr"
check_manual_pages "$dest/usr" "$has_cli"

# The command line works without a display.
out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)"
[ "$out" = "LintoraDesk $version" ] || fail "--version printed '$out', not 'LintoraDesk $version'"
help="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help)"
grep -q -- "--version" <<<"$help" || fail "--help does not list --version"
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --no-such-option >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" = 2 ] || fail "an unknown option ended the program with $rc, not 2"
grep -q "no-such-option" "$work/err" || fail "the message for an unknown option does not name it: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "an unknown option printed on standard output"

# Whether process $1 is the program (not yet the shell that starts it, which may catch SIGTERM
# itself) and has its SIGTERM handler in place (bit 15 - 1 of the caught-signals mask).
handles_sigterm() {
  local mask
  [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$(readlink -f "$program")" ] || return 1
  mask="$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null)" || return 1
  [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}

# Starts the installed program offscreen with HOME=$1 and closes it the way the desktop session
# does, with SIGTERM, once it handles that; the program then writes its settings and ends with 0.
run_and_close() {
  env -u XDG_CONFIG_HOME HOME="$1" QT_QPA_PLATFORM=offscreen "$program" >"$work/run.log" 2>&1 &
  local pid=$! waited=0
  until handles_sigterm "$pid"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended by itself: $(cat "$work/run.log")"
    sleep 0.1
    waited=$((waited + 1))
    # A guard against a hung start, not a measure: ten minutes.
    if [ "$waited" -gt 6000 ]; then
      kill -KILL "$pid"
      fail "the program never got ready"
    fi
  done
  kill -TERM "$pid"
  local rc=0
  wait "$pid" || rc=$?
  [ "$rc" = 0 ] || fail "the program ended with $rc after SIGTERM: $(cat "$work/run.log")"
}

# A fresh user: the settings go to ~/.config/LintoraDesk, created at the end, and nothing is
# written beside the program.
home="$work/home"
mkdir "$home"
run_and_close "$home"
ini="$home/.config/LintoraDesk/Lintora.ini"
[ -f "$ini" ] || fail "no settings file in $home/.config/LintoraDesk; HOME holds: $(cd "$home" && find .)"
grep -q "COL7=" "$ini" || fail "the settings file lacks the layout keys: $(cat "$ini")"
same_files "The installation after a run" "$expected" "$(installed_files)"

# A portable copy: a Lintora.ini beside the program is read and written, the user's folder is not.
favorites="$work/Favorites"
mkdir "$favorites"
beside="$dest/usr/bin/Lintora.ini"
printf '[PARM]\r\nFAVORITES=%s\r\nDCACTION=2\r\n' "$favorites" >"$beside"
other_home="$work/other-home"
mkdir "$other_home"
run_and_close "$other_home"
grep -qF "FAVORITES=$favorites" "$beside" || fail "the favorites folder beside the program was not kept: $(cat "$beside")"
grep -q "DCACTION=2" "$beside" || fail "the setting beside the program was not read back: $(cat "$beside")"
grep -q "COL7=" "$beside" || fail "the settings file beside the program was not written: $(cat "$beside")"
[ ! -e "$other_home/.config" ] || fail "a portable run wrote into the user's configuration folder"
echo "PASS"
