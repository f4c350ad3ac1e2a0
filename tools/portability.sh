#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What can be checked here of the build for other systems (Windows above all):
# 1. a build of every target with tests, benchmarks and simulator off, where
#    finding GoogleTest or X11 would fail the configuration, none of whose programs
#    links a Unix-only library;
# 2. a syntax check of the sources of every target a Windows build makes (the program,
#    korvex, the tools, and the simulator less its pseudo-terminal part) for Windows, _WIN32 branches included, with the MinGW-w64
#    compiler against this machine's Qt headers. No Windows Qt is here, so nothing
#    is linked for Windows and Qt's own Windows-only headers are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-portable
jobs=${KORVEX_JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$out"
log="$out/portability.log"

echo "== build without tests, benchmarks and simulator"
# Debug: compiled without optimisation, the proof costs half the time
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Debug -DKORVEX_TESTS=OFF -DKORVEX_BENCHMARKS=OFF \
  -DKORVEX_SIMULATOR=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON > "$log" 2>&1 || { cat "$log"; exit 1; }
# every target such a build makes (the program, korvex, the tools), as a Windows build would
cmake --build "$out" -j"$jobs" >> "$log" 2>&1 || { tail -40 "$log"; exit 1; }
for f in Korvex2RefV48 Korvex2RefV48.uir korvex; do
  [ -e "$out/bin/$f" ] || { echo "FAIL: $out/bin/$f missing"; exit 1; }
done
if ls "$out"/bin/test_* "$out"/bin/bench_* "$out"/bin/korvex-sim "$out"/bin/korvex-raw-client > /dev/null 2>&1; then
  echo "FAIL: a test, benchmark, the simulator or the benchmarks' bare client was built"; exit 1
fi
for f in "$out"/bin/*; do
  [ -x "$f" ] && [ -f "$f" ] || continue
  if readelf -d "$f" 2> /dev/null | grep -q 'libutil'; then
    echo "FAIL: $(basename "$f") links libutil"; exit 1
  fi
done
echo "ok: every target built ($(cd "$out/bin" && ls | tr '\n' ' ')); no test, benchmark, simulator, GoogleTest, X11 or libutil"

echo "== syntax check for Windows (x86_64-w64-mingw32)"
cxx=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++ || true)
if [ -z "$cxx" ]; then
  echo "skipped: no MinGW-w64 compiler (g++-mingw-w64-x86-64-posix)"
  exit 0
fi
qt=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
# only the QCustomPlot header from /usr/include, not the Linux system headers beside it
plot=$(mktemp -d)
trap 'rm -rf "$plot"' EXIT
ln -s /usr/include/qcustomplot.h "$plot/qcustomplot.h"
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Isrc -Isim -isystem "$plot" -isystem "$qt")
for m in QtCore QtGui QtWidgets QtNetwork QtSerialPort QtSerialBus QtUiTools QtPrintSupport QtSvg; do flags+=(-isystem "$qt/$m"); done
files=()
# the sources of every target a Windows build makes: program, korvex, tools, the simulator
for f in src/*/*.cpp sim/*.cpp tools/*.cpp; do
  case "$f" in sim/sim_pty_posix.cpp | sim/sim_process.cpp) continue ;; esac
  files+=("$f")
done
check_one() { # compiler, file, flags...: prints the file's errors and warnings
  local cxx=$1 f=$2
  shift 2
  if ! "$cxx" "$@" "$f" > "$f.win.log" 2>&1; then echo "FAIL: $f"; fi
  [ -s "$f.win.log" ] && head -20 "$f.win.log"
  rm -f "$f.win.log"
}
export -f check_one
report=$(printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} bash -c 'check_one "$@"' _ "$cxx" {} "${flags[@]}")
[ -z "$report" ] || echo "$report"
if echo "$report" | grep -q '^FAIL'; then exit 1; fi
if echo "$report" | grep -q 'warning'; then echo "FAIL: warnings for Windows"; exit 1; fi
echo "ok: ${#files[@]} files compile for Windows, _WIN32 branches included (syntax and types; nothing linked)"
