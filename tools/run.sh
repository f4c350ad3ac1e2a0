#!/usr/bin/env bash
# The demo: builds what it needs (the program, its resource file and logos, the
# simulated sensor; no tests, no benchmarks), starts the simulated sensor on
# loopback, writes a ComSettings.cfg for it beside the program when there is none,
# and starts the program, which connects to the simulated sensor at start.
# A second start finds everything built and says nothing about the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bin="$PWD/build/bin"
port="${KORVEX_SIM_PORT:-50321}"
jobs=${KORVEX_JOBS:-$(nproc 2>/dev/null || echo 2)}

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
if [ -x "$bin/Korvex2RefV48" ] && [ -x "$bin/korvex-sim" ]; then
  # built before: bring it up to date quietly, show the log only when that fails
  log=build/run-build.log
  cmake --build build -j"$jobs" --target Korvex2RefV48 korvex-sim > "$log" 2>&1 || { cat "$log"; exit 1; }
else
  cmake --build build -j"$jobs" --target Korvex2RefV48 korvex-sim
fi

"$bin/korvex-sim" --tcp "$port" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
# wait until the simulated sensor listens
for _ in $(seq 1 50); do
  (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break
  sleep 0.1
done

if [ ! -f "$bin/ComSettings.cfg" ]; then
  # TCP/IP, COM1, 19200 baud, the simulator's address and port; CR LF lines
  printf '1\r\n1\r\n1\r\n127.0.0.1\r\n%s\r\n' "$port" > "$bin/ComSettings.cfg"
fi

status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no display found: starting the program under xvfb-run" >&2
  xvfb-run -a "$bin/Korvex2RefV48" || status=$?
else
  "$bin/Korvex2RefV48" || status=$?
fi
exit $status
