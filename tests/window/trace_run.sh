#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's protocol trace in a real window against korvex-sim over TCP:
# connect (at start), GO (F11), STOP (F12) and SEND (F9) with --trace FILE; every
# request and answer of the program's trace is, in order, what the simulated
# sensor's own trace holds, and the connection is a line of its own.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
run_in_xvfb "$0" "$@"

dir=$(fresh_program_dir)
simtrace="$dir/sim.trace"
progtrace="$dir/program.trace"
trap 'kill ${SIM_PID:-} 2>/dev/null; kill ${prog:-} 2>/dev/null' EXIT
start_sim_for_program "$dir" "$simtrace"
port=$SIM_PORT

count() { grep -c "$1  *cmd *$2 " "$3" 2>/dev/null || true; }
# kind, command and bytes of every line of one kind, without time and note
frames() { grep "^ *[0-9.]* $1 " "$2" | cut -c12- | sed 's/  (.*)$//'; }

"$dir/Korvex2RefV48" --trace "$progtrace" > "$dir/out.log" 2>&1 &
prog=$!
win=$(wait_window "$title" 20) || fail "no window titled '$title'"
for _ in $(seq 1 100); do [ "$(count REQUEST 4 "$progtrace")" -ge 31 ] && break; sleep 0.1; done
[ "$(count REQUEST 4 "$progtrace")" -ge 31 ] || fail "the start-up GET is not in the program's trace"

xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
xdotool key F11
sleep 1.0
xdotool key F12
sleep 0.5
xdotool key F9
for _ in $(seq 1 100); do [ "$(count REQUEST 2 "$progtrace")" -ge 31 ] && break; sleep 0.1; done
[ "$(count REQUEST 2 "$progtrace")" -ge 31 ] || fail "SEND is not in the program's trace"
sleep 0.3

"$BIN/x11-close" "$win"
wait_exit "$prog" 20; status=$EXIT_STATUS
[ "$status" = "0" ] || fail "exit status after closing the main window: $status"

[ "$(count REQUEST 5 "$progtrace")" -ge 10 ] || fail "GO is not in the program's trace"
grep -q "NOTE     cmd   0 (127.0.0.1:$port: connected)" "$progtrace" || fail "no line for the connection"
diff <(frames REQUEST "$progtrace") <(frames REQUEST "$simtrace") > "$dir/requests.diff" ||
  fail "requests differ from the sensor's trace: $(head -5 "$dir/requests.diff")"
diff <(frames ANSWER "$progtrace") <(frames ANSWER "$simtrace") > "$dir/answers.diff" ||
  fail "answers differ from the sensor's trace: $(head -5 "$dir/answers.diff")"
[ -n "${KORVEX_SHOT_DIR:-}" ] && cp "$progtrace" "$simtrace" "$KORVEX_SHOT_DIR/"
echo "ok: $(wc -l < "$progtrace") lines in the program's trace"
