#!/usr/bin/env bash
# Installs the Debian packages the build needs, quietly, only when some are missing.
# Usage: scripts/ensure-deps.sh [extra-package ...]
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev
  libsimpleini-dev libmimalloc-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libmupdf-dev libopenjp2-7-dev libjbig2dec0-dev libgumbo-dev libmujs-dev libjpeg-dev
  libfreetype-dev libharfbuzz-dev libbrotli-dev libpoppler-cpp-dev
  liborcus-dev libixion-dev libboost-dev libfreexl-dev
  libxlsxwriter-dev libzip-dev libsodium-dev
  xvfb xauth
  librsvg2-bin help2man
  man-db desktop-file-utils appstream shared-mime-info libxml2-utils libglib2.0-bin
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq >/dev/null
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
