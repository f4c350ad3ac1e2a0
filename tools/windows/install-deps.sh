#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the Windows build and its tests under Wine need, when missing: the Linux build's
# packages, MinGW-w64 (posix threads), Wine, NSIS, zip, and a deb-src entry beside the archive's
# deb entry so that apt-get source can fetch Qt's, QCustomPlot's and mosquitto's sources.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../install-deps.sh"
pkgs=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 nsis zip unzip xvfb xauth xdotool x11-utils imagemagick openbox
  dpkg-dev patch ninja-build cmake e2fsprogs mosquitto mosquitto-clients
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
updated=0
src_list=/etc/apt/sources.list.d/korvex-windows-src.sources
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  # Same archive and suites as the deb entries, sources only.
  $SUDO sh -c "sed -n '/^Types: deb$/,/^\$/p' /etc/apt/sources.list.d/debian.sources \
    | sed 's/^Types: deb$/Types: deb-src/' > '$src_list'"
  $SUDO apt-get update -qq
  updated=1
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  [ "$updated" = 1 ] || $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
