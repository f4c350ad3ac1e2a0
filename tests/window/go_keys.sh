#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Against korvex-sim over TCP in a real window: the program connects and
# identifies the sensor at start; F11 starts GO, F12 stops it, as the simulated
# sensor's trace of data requests shows; closing the window ends with status 0.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
run_in_xvfb "$0" "$@"

dir=$(fresh_program_dir)
trace="$dir/sim.trace"
"$BIN/korvex-sim" --tcp 0 --trace "$trace" > "$dir/sim.out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; kill ${prog:-} 2>/dev/null' EXIT
for _ in $(seq 1 50); do grep -q '^tcp ' "$dir/sim.out" 2>/dev/null && break; sleep 0.1; done
port=$(awk '/^tcp /{print $3; exit}' "$dir/sim.out")
[ -n "$port" ] || fail "korvex-sim did not report its port"
printf '1\r\n1\r\n1\r\n127.0.0.1\r\n%s\r\n' "$port" > "$dir/ComSettings.cfg"

requests() { grep -c "REQUEST  cmd *$1 " "$trace" 2>/dev/null || true; }

"$dir/Korvex2RefV48" > "$dir/out.log" 2>&1 &
prog=$!
win=$(wait_window "$title" 20) || fail "no window titled '$title'"

# the start-up connection: identification, then the parameters and 31 teach rows
for _ in $(seq 1 100); do [ "$(requests 4)" -ge 31 ] && break; sleep 0.1; done
[ "$(requests 7)" -ge 1 ] || fail "no identification request at start"
[ "$(requests 4)" -ge 31 ] || fail "the teach rows were not read at start"
[ "$(requests 5)" -eq 0 ] || fail "data requests before GO"

xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
xdotool key F11
sleep 1.5
running=$(requests 5)
[ "$running" -ge 10 ] || fail "F11 did not start GO: $running data requests in 1.5 s"
[ -n "${KORVEX_SHOT_DIR:-}" ] && import -window root "$KORVEX_SHOT_DIR/go.png"
xdotool key F12
sleep 0.5
stopped=$(requests 5)
sleep 1.0
[ "$(requests 5)" -eq "$stopped" ] || fail "F12 did not stop GO"

"$BIN/x11-close" "$win"
wait_exit "$prog" 20; status=$EXIT_STATUS
[ "$status" = "0" ] || fail "exit status after closing the main window: $status"
echo "ok: $running data requests in 1.5 s of GO"
