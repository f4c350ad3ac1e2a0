#!/usr/bin/env bash
# A second start while the program runs: it says so in "ATTENTION!", ends with a
# failure status and never connects, so the first program keeps the sensor (one
# identification in the sensor's trace, no closed connection in the first's trace).
# After the first has ended, and after a program that crashed, a start goes on as usual.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
run_in_xvfb "$0" "$@"

dir=$(fresh_program_dir)
trap 'kill ${SIM_PID:-} ${first:-} ${second:-} ${third:-} ${fourth:-} 2>/dev/null' EXIT
start_sim_for_program "$dir" "$dir/sim.trace"
identifications() { grep -c "REQUEST  *cmd *7 " "$dir/sim.trace" 2>/dev/null || true; }

"$dir/Korvex2RefV48" --trace "$dir/first.trace" > "$dir/first.log" 2>&1 &
first=$!
win=$(wait_window "$title" 20) || fail "no window titled '$title'"
for _ in $(seq 1 100); do grep -q "ANSWER  *cmd *7 " "$dir/first.trace" 2>/dev/null && break; sleep 0.1; done
grep -q "ANSWER  *cmd *7 " "$dir/first.trace" || fail "the first program did not connect"

"$dir/Korvex2RefV48" > "$dir/second.log" 2>&1 &
second=$!
box=$(wait_window "ATTENTION!" 20) || { cat "$dir/second.log" >&2; fail "the second start showed no message"; }
xdotool windowfocus "$box" 2>/dev/null; sleep 0.2
xdotool key --window "$box" Return
wait_exit "$second" 20
[ "$EXIT_STATUS" != "0" ] && [ "$EXIT_STATUS" != "timeout" ] || fail "the second start ended with $EXIT_STATUS"
grep -q "already running" "$dir/second.log" || fail "the second start said on stderr: $(cat "$dir/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first program ended"
[ "$(identifications)" = "1" ] || fail "the sensor was identified $(identifications) times"
grep -q "CLOSED" "$dir/first.trace" && fail "the first program lost its connection"

"$BIN/x11-close" "$win"
wait_exit "$first" 20
[ "$EXIT_STATUS" = "0" ] || fail "the first program ended with $EXIT_STATUS"
# the lock went with the first program: the next start connects
"$dir/Korvex2RefV48" > "$dir/third.log" 2>&1 &
third=$!
win=$(wait_window "$title" 20) || { cat "$dir/third.log" >&2; fail "no window after the first program ended"; }
for _ in $(seq 1 100); do [ "$(identifications)" = "2" ] && break; sleep 0.1; done
[ "$(identifications)" = "2" ] || fail "the start after the first program did not connect"
# a program that crashed leaves its lock behind: its process is gone, so the next start goes on
kill -9 "$third"
wait "$third" 2>/dev/null
"$dir/Korvex2RefV48" > "$dir/fourth.log" 2>&1 &
fourth=$!
win=$(wait_window "$title" 20) || { cat "$dir/fourth.log" >&2; fail "no window after a crashed program"; }
for _ in $(seq 1 100); do [ "$(identifications)" = "3" ] && break; sleep 0.1; done
[ "$(identifications)" = "3" ] || fail "the start after a crashed program did not connect"
"$BIN/x11-close" "$win"
wait_exit "$fourth" 20
echo "ok: the second start was refused, the first kept the sensor"
