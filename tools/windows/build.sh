#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows program here: the Windows Qt and the libraries beside it (once; kept in
# ~/.cache/korvex-windows), then Korvex2RefV48.exe, korvex.exe, korvex-sim.exe and the test
# programs in build-windows/, the portable folder and its zip, and the installer.
#   tools/windows/build.sh            everything
#   KORVEX_WINDOWS_JOBS=N             parallel jobs (default 12)
#   KORVEX_WINDOWS_CACHE=DIR          where the Windows libraries are kept
#   KORVEX_WINDOWS_NO_INSTALL=1       do not install missing Debian packages
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${KORVEX_WINDOWS_BUILD:-$root/build-windows}
jobs=${KORVEX_WINDOWS_JOBS:-12}
t0=$(date +%s)

[ -n "${KORVEX_WINDOWS_NO_INSTALL:-}" ] || "$here/install-deps.sh"
prefix=$("$here/third-party.sh" | tail -1)
t1=$(date +%s)
echo "Windows libraries: $prefix ($((t1 - t0)) s)"

mkdir -p "$out"
cmake -S "$root" -B "$out" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DKORVEX_FIND_ROOT_EXTRA="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DQCUSTOMPLOT_SOURCE_DIR="$prefix/qcustomplot" \
  -DKORVEX_TESTS=ON -DKORVEX_BENCHMARKS=OFF -DKORVEX_SIMULATOR=ON \
  -DKORVEX_WINDOWS_PREFIX="$prefix" >"$out/configure.log" 2>&1 \
  || { tail -40 "$out/configure.log"; exit 1; }
nice -n 10 cmake --build "$out" -j "$jobs"
t2=$(date +%s)
echo "programs built ($((t2 - t1)) s)"

# the portable folder, its zip and the installer
(cd "$out" && nice -n 10 cpack -G "ZIP;NSIS" >"$out/cpack.log" 2>&1) || { tail -40 "$out/cpack.log"; exit 1; }
ls -l "$out"/Korvex2RefV48-*-win64.zip "$out"/Korvex2RefV48-*-win64.exe
echo "done in $(($(date +%s) - t0)) s"
