#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A second start while the program runs: it says so in "ATTENTION!", ends with a
# failure status and never connects, so the first program keeps the sensor (one
# identification in the sensor's trace, no closed connection in the first's trace).
# After the first has ended, and after a program that crashed, a start goes on as usual.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
run_in_xvfb "$0" "$@"

dir=$(fresh_program_dir)
trap 'kill ${SIM_PID:-} ${first:-} ${second:-} ${third:-} ${fourth:-} 2>/dev/null; rm -rf "$dir" ${dir2:+"$dir2"}' EXIT
start_sim_for_program "$dir" "$dir/sim.trace"
identifications() { grep -c "REQUEST  *cmd *7 " "$dir/sim.trace" 2>/dev/null || true; }

"$dir/Korvex2RefV48" --trace "$dir/first.trace" > "$dir/first.log" 2>&1 &
first=$!
win=$(wait_window "$title" 20) || fail "no window titled '$title'"
for _ in $(seq 1 100); do grep -q "ANSWER  *cmd *7 " "$dir/first.trace" 2>/dev/null && break; sleep 0.1; done
grep -q "ANSWER  *cmd *7 " "$dir/first.trace" || fail "the first program did not connect"

# A second start from folder $2 ($1 says what lock it finds there) is refused.
refused_start() {
  "$2/Korvex2RefV48" > "$dir/second.log" 2>&1 &
  second=$!
  box=$(wait_window "ATTENTION!" 20) || { cat "$dir/second.log" >&2; fail "the second start ($1) showed no message"; }
  # Return into the box while it is there: a key sent before it takes the focus is lost
  for _ in $(seq 1 20); do
    [ "$(xdotool search --name '^ATTENTION!$' 2>/dev/null | head -1)" = "$box" ] || break
    xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box" 2>/dev/null
    xdotool key Return
    sleep 0.5
  done
  wait_exit "$second" 20
  [ "$EXIT_STATUS" != "0" ] && [ "$EXIT_STATUS" != "timeout" ] || fail "the second start ($1) ended with $EXIT_STATUS"
  grep -q "already running" "$dir/second.log" || fail "the second start ($1) said on stderr: $(cat "$dir/second.log")"
  kill -0 "$first" 2>/dev/null || fail "the first program ended"
  [ "$(identifications)" = "1" ] || fail "the sensor was identified $(identifications) times ($1)"
  grep -q "CLOSED" "$dir/first.trace" && fail "the first program lost its connection ($1)"
  return 0
}
lock="$dir/Korvex2RefV48.lock"
[ -f "$lock" ] || fail "the first program holds no lock file"
refused_start "a lock just taken" "$dir"
# Where the file system keeps no file locks (a network share) the lock file alone
# says who holds the folder: a copy of the first program's lock, 90 s old, beside
# a second copy of the program. Its process runs, so its age says nothing.
dir2=$(fresh_program_dir)
cp "$dir/ComSettings.cfg" "$lock" "$dir2/"
touch -d '-90 seconds' "$dir2/Korvex2RefV48.lock" || fail "the lock could not be aged"
refused_start "a lock file 90 s old" "$dir2"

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
