#!/usr/bin/env bash
# The demo, as a newcomer starts it: tools/run.sh starts connected to its simulated
# sensor, also where settings for a real sensor are stored beside the built program; after the operator stored other settings in the demo (a port where nothing
# listens), the next tools/run.sh starts connected again; settings stored beside the
# built program are untouched; build/bin/korvex is there and identifies a sensor.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
source "$HERE/lib.bash"
BUILD=$(cd "$BIN/.." && pwd)
run_in_xvfb "$0" "$@"
scratch=$(mktemp -d)
trap 'kill ${run:-} ${sim:-} 2>/dev/null; pkill -f "$BUILD/demo/Korvex2RefV48" 2>/dev/null; restore; rm -rf "$scratch"' EXIT

# settings an operator stored for a real sensor beside the built program: a port where
# the demo's sensor does not listen (the operator's own file comes back afterwards)
[ -e "$BIN/ComSettings.cfg" ] && cp -p "$BIN/ComSettings.cfg" "$scratch/kept.cfg"
restore() { if [ -e "$scratch/kept.cfg" ]; then cp -p "$scratch/kept.cfg" "$BIN/ComSettings.cfg"; else rm -f "$BIN/ComSettings.cfg"; fi; }
printf '1\r\n1\r\n1\r\n127.0.0.1\r\n1\r\n' > "$BIN/ComSettings.cfg"
before=$(md5sum < "$BIN/ComSettings.cfg")

start_demo() { # $1: trace file; waits for the identification in it
  KORVEX_BUILD_DIR="$BUILD" KORVEX_TRACE="$1" bash "$ROOT/tools/run.sh" > "$scratch/run.log" 2>&1 &
  run=$!
  win=$(wait_window "$title" 60) || { cat "$scratch/run.log" >&2; fail "no window titled '$title'"; }
  for _ in $(seq 1 100); do grep -q "ANSWER  *cmd *7 " "$1" 2>/dev/null && break; sleep 0.1; done
  grep -q "ANSWER  *cmd *7 " "$1" 2>/dev/null || { cat "$scratch/run.log" "$1" >&2; fail "the demo did not connect"; }
}
stop_demo() {
  "$BIN/x11-close" "$win"
  wait_exit "$run" 20
  [ "$EXIT_STATUS" = "0" ] || { cat "$scratch/run.log" >&2; fail "tools/run.sh ended with $EXIT_STATUS"; }
}

start_demo "$scratch/first.trace"
stop_demo
# the operator ACCEPTs other settings in the demo: TCP/IP to a port where nothing listens
printf '1\r\n1\r\n1\r\n127.0.0.1\r\n1\r\n' > "$BUILD/demo/ComSettings.cfg"
start_demo "$scratch/second.trace"
stop_demo
[ "$(md5sum < "$BIN/ComSettings.cfg")" = "$before" ] || fail "the settings beside build/bin were changed"

[ -x "$BIN/korvex" ] || fail "tools/run.sh did not build korvex"
"$BIN/korvex-sim" --tcp 0 > "$scratch/sim.out" 2>&1 &
sim=$!
for _ in $(seq 1 50); do grep -q '^tcp ' "$scratch/sim.out" && break; sleep 0.1; done
port=$(awk '/^tcp /{print $3; exit}' "$scratch/sim.out")
"$BIN/korvex" identify --tcp "127.0.0.1:$port" > "$scratch/id.out" 2>&1 || { kill $sim; cat "$scratch/id.out" >&2; fail "korvex identify failed"; }
kill $sim 2>/dev/null
grep -q "KORVEX" "$scratch/id.out" || fail "korvex identify printed: $(cat "$scratch/id.out")"
echo "ok: the demo started connected twice; korvex identify: $(cat "$scratch/id.out")"
