#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo, as a newcomer starts it: tools/run.sh starts connected to its simulated
# sensor; after the operator stored other settings in the demo (a port where nothing
# listens), the next tools/run.sh starts connected again; settings stored beside the
# built program are untouched; build/bin/korvex is there and identifies a sensor.
# The demo runs from a folder of this test's own (KORVEX_DEMO_DIR), so that a demo the
# operator has open in build/demo/ keeps its files, and only the program this test
# started is ended, by its process id.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
source "$HERE/lib.bash"
BUILD=$(cd "$BIN/.." && pwd)
run_in_xvfb "$0" "$@"
scratch=$(mktemp -d)
demo="$scratch/demo"
trap 'kill ${prog:-} ${run:-} ${sim:-} 2>/dev/null; rm -rf "$scratch"' EXIT

# what lies beside the built program: nothing, or settings an operator stored there
settings_beside_bin() { if [ -e "$BIN/ComSettings.cfg" ]; then md5sum < "$BIN/ComSettings.cfg"; else echo none; fi; }
before=$(settings_beside_bin)

start_demo() { # $1: trace file; waits for the identification in it
  KORVEX_BUILD_DIR="$BUILD" KORVEX_DEMO_DIR="$demo" KORVEX_TRACE="$1" bash "$ROOT/tools/run.sh" > "$scratch/run.log" 2>&1 &
  run=$!
  win=$(wait_window "$title" 60) || { cat "$scratch/run.log" >&2; fail "no window titled '$title'"; }
  # the program is the script's own child: the one this test may end
  prog=$(pgrep -P "$run" -x Korvex2RefV48 | head -1)
  [ -n "$prog" ] || fail "tools/run.sh started no program of its own"
  [ "$(readlink "/proc/$prog/exe")" = "$demo/Korvex2RefV48" ] || fail "the demo did not run from $demo"
  for _ in $(seq 1 100); do grep -q "ANSWER  *cmd *7 " "$1" 2>/dev/null && break; sleep 0.1; done
  grep -q "ANSWER  *cmd *7 " "$1" 2>/dev/null || { cat "$scratch/run.log" "$1" >&2; fail "the demo did not connect"; }
}
stop_demo() {
  "$BIN/x11-close" "$win"
  wait_exit "$run" 20
  [ "$EXIT_STATUS" = "0" ] || { cat "$scratch/run.log" >&2; fail "tools/run.sh ended with $EXIT_STATUS"; }
  prog=""
}

start_demo "$scratch/first.trace"
stop_demo
# the operator ACCEPTs other settings in the demo: TCP/IP to a port where nothing listens
printf '1\r\n1\r\n1\r\n127.0.0.1\r\n1\r\n' > "$demo/ComSettings.cfg"
start_demo "$scratch/second.trace"
stop_demo
[ "$(settings_beside_bin)" = "$before" ] || fail "the settings beside build/bin were changed"

[ -x "$BIN/korvex" ] || fail "tools/run.sh did not build korvex"
"$BIN/korvex-sim" --tcp 0 > "$scratch/sim.out" 2>&1 &
sim=$!
for _ in $(seq 1 50); do grep -q '^tcp ' "$scratch/sim.out" && break; sleep 0.1; done
port=$(awk '/^tcp /{print $3; exit}' "$scratch/sim.out")
"$BIN/korvex" identify --tcp "127.0.0.1:$port" > "$scratch/id.out" 2>&1 || { kill $sim; cat "$scratch/id.out" >&2; fail "korvex identify failed"; }
kill $sim 2>/dev/null
grep -q "KORVEX" "$scratch/id.out" || fail "korvex identify printed: $(cat "$scratch/id.out")"
echo "ok: the demo started connected twice; korvex identify: $(cat "$scratch/id.out")"
