#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks its file name, its control
# fields (dpkg-deb -f) and its contents (dpkg-deb -c).
# Arguments: the build folder, the project version, 1 when the build has lintoradesk-cli.
set -euo pipefail
build="$1"
version="$2"
has_cli="$3"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
arch="$(dpkg --print-architecture)"
deb="$work/package/lintoradesk_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); the package folder holds: $(ls "$work/package")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lintoradesk ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = web ] || fail "Section is '$(field Section)'"
# Each output is taken whole before it is looked at: a reader that stops early would fail the
# pipeline through SIGPIPE.
maintainer="$(field Maintainer)"
grep -qE '^.+ <[^ ]+@[^ ]+>$' <<<"$maintainer" || fail "Maintainer is '$maintainer'"
description="$(field Description)"
grep -q "bookmark manager" <<<"${description%%$'\n'*}" || fail "Description is '$description'"
[ "$(wc -l <<<"$description")" -gt 1 ] || fail "the description has no long text"
depends="$(field Depends)"
# Computed from the linked libraries, plus what the program uses at run time.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 libxml2 \
  fonts-ipafont-gothic qt6-translations-l10n xdg-utils; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -xF "$package" >/dev/null || fail "Depends lacks $package: $depends"
done

# Every file under /usr, and exactly the installed ones.
listing="$(dpkg-deb -c "$deb" | awk '{print $6}')"
outside="$(echo "$listing" | grep -v '^\./usr/' | grep -v '^\./$' || true)"
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
files="$(echo "$listing" | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort)"
same_files "The package" "$(expected_files "$has_cli")" "$files"

dpkg-deb -x "$deb" "$work/unpacked"
# Debian's policy: a copyright file and a manual page for each program.
check_copyright "$work/unpacked/usr"
check_manual_pages "$work/unpacked/usr" "$has_cli"

# The programs are stripped of their debugging information.
if readelf -S "$work/unpacked/usr/bin/lintoradesk" | grep '\.debug_info' >/dev/null; then
  fail "the packaged program keeps its debugging information"
fi
echo "PASS"
