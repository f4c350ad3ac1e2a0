#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that the build, the tests and the demo need, when missing
# (dpkg-dev for the package's dependencies, MinGW-w64 for the Windows syntax check,
# lintian, help2man and man-db for the package's check and its manual pages,
# devscripts for its hardening-check, systemd for the publisher unit's offline check, the
# MQTT client library of the publisher, and the broker and its clients for its tests; Qt
# SerialBus for the Modbus TCP server, and two Modbus clients of others for its tests).
set -euo pipefail
pkgs=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools
  libqt6uitools6 libqt6svg6 qt6-svg-dev qt6-qpa-plugins
  libqcustomplot-dev libqcustomplot2.1-qt6
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth xdotool x11-utils libx11-dev imagemagick
  dbus python3-pyatspi at-spi2-core
  fonts-dejavu-core
  openbox python3-pyatspi at-spi2-core dbus-daemon
  dpkg-dev g++-mingw-w64-x86-64-posix
  lintian help2man man-db file devscripts systemd
  libmosquitto-dev mosquitto mosquitto-clients
  qt6-serialbus-dev mbpoll python3-pymodbus python3-serial python3-serial-asyncio
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
