#!/usr/bin/env bash
# Validates the desktop entry (desktop-file-validate) and the AppStream metadata (appstreamcli,
# offline), checks that both name the program's version and icon, and that the icon's PNGs are the
# renderings of its drawings (scripts/render-icons makes them).
# Arguments: the source folder, the build folder, the application id, the project version.
set -euo pipefail
source_dir="$1"
build="$2"
id="$3"
version="$4"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

desktop="$source_dir/resources/desktop/$id.desktop"
metainfo="$build/$id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate found errors in $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli found errors in $metainfo"

grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
grep -qx "Exec=lintoradesk" "$desktop" || fail "the desktop entry does not start lintoradesk"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $id.desktop"

bash "$source_dir/scripts/render-icons" "$work"
for png in "$source_dir"/resources/icons/lintora-*.png; do
  cmp -s "$png" "$work/$(basename "$png")" ||
    fail "$(basename "$png") is not the rendering of its drawing: run scripts/render-icons"
done
echo "PASS"
