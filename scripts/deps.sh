#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running LintoraDesk need.
# Only missing packages are installed; `apt-get update` runs first when any is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools
  libgtest-dev googletest
  libcurl4-openssl-dev libssl-dev
  libxml2-dev
  libsqlite3-dev
  fonts-ipafont-gothic
  tinyproxy openssl
  qt6-translations-l10n
  xvfb xauth
  desktop-file-utils appstream librsvg2-bin
  dpkg-dev file man-db
  shared-mime-info
)
if [ "${LINTORA_EXTRA_PACKAGES:-}" != "" ]; then
  # shellcheck disable=SC2206
  PACKAGES+=(${LINTORA_EXTRA_PACKAGES})
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt (an unattended upgrade on a fresh machine) may hold the package manager's locks: wait
# for it, up to ten minutes, rather than fail. apt waits for the dpkg lock by itself with this
# option; the package lists' lock is waited for here.
lock_wait=(-o DPkg::Lock::Timeout=600)
tries=0
until $SUDO apt-get "${lock_wait[@]}" update -q; do
  tries=$((tries + 1))
  if [ "$tries" -ge 60 ]; then
    echo "apt-get update kept failing; is another package manager still running?" >&2
    exit 1
  fi
  echo "apt-get update failed (another apt may hold its lock); trying again in 10 seconds" >&2
  sleep 10
done
$SUDO apt-get "${lock_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
