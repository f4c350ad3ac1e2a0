#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs every test (unit, integration, real-window, the package), after the
# portability checks: the build without tests and simulator, and the Windows syntax check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
bash tools/portability.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300 "$@"
