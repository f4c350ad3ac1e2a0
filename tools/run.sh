#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo: builds what it needs (the program, its resource file and logos, the
# simulated sensor and korvex; no tests, no benchmarks), starts the simulated sensor
# on loopback and the program connected to it.
# The demo's program runs from a folder of its own, build/demo/ (or KORVEX_DEMO_DIR),
# whose settings file this script points at the simulated sensor at every start:
# settings stored for a real sensor (beside build/bin/Korvex2RefV48 or in the data
# folder) are never touched.
# A second start finds everything built and says nothing about the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
build="${KORVEX_BUILD_DIR:-$PWD/build}"
bin="$build/bin"
demo="${KORVEX_DEMO_DIR:-$build/demo}"
jobs=${KORVEX_JOBS:-$(nproc 2>/dev/null || echo 2)}
targets=(Korvex2RefV48 korvex-sim korvex)

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
if [ -x "$bin/Korvex2RefV48" ] && [ -x "$bin/korvex-sim" ] && [ -x "$bin/korvex" ]; then
  # built before: bring it up to date quietly, show the log only when that fails
  log="$build/run-build.log"
  cmake --build "$build" -j"$jobs" --target "${targets[@]}" > "$log" 2>&1 || { cat "$log"; exit 1; }
else
  cmake --build "$build" -j"$jobs" --target "${targets[@]}"
fi

mkdir -p "$demo"
cp -f "$bin/Korvex2RefV48" "$bin/Korvex2RefV48.uir" "$bin"/logo_*.png "$demo/"

# the simulated sensor on a free port (or KORVEX_SIM_PORT); it prints "tcp 127.0.0.1 PORT"
simout="$demo/korvex-sim.out"
"$bin/korvex-sim" --tcp "${KORVEX_SIM_PORT:-0}" > "$simout" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 50); do
  port=$(awk '/^tcp /{print $3; exit}' "$simout" 2>/dev/null)
  [ -n "$port" ] && break
  kill -0 $sim 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the simulated sensor did not start:" >&2
  cat "$simout" >&2
  exit 1
fi

# TCP/IP, COM1, 19200 baud, the simulator's address and port; CR LF lines
printf '1\r\n1\r\n1\r\n127.0.0.1\r\n%s\r\n' "$port" > "$demo/ComSettings.cfg"
echo "simulated sensor on 127.0.0.1:$port; the demo's files are in $demo" >&2

status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no display found: starting the program under xvfb-run" >&2
  xvfb-run -a "$demo/Korvex2RefV48" || status=$?
else
  "$demo/Korvex2RefV48" || status=$?
fi
exit $status
