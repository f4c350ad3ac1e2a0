#!/usr/bin/env bash
# Builds and runs every test (unit, integration, real-window).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300 "$@"
