#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SIGTERM and SIGINT while GO runs end the program as closing its window does:
# the run stops, the exit status is 0, the instance lock is gone, and the next
# start connects without a word about a running program.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
run_in_xvfb "$0" "$@"

dir=$(fresh_program_dir)
trap 'kill ${SIM_PID:-} ${prog:-} 2>/dev/null' EXIT
start_sim_for_program "$dir" "$dir/sim.trace"
requests() { grep -c "REQUEST  cmd *$1 " "$dir/sim.trace" 2>/dev/null || true; }

for sig in TERM INT; do
  before=$(requests 7)
  "$dir/Korvex2RefV48" > "$dir/$sig.log" 2>&1 &
  prog=$!
  win=$(wait_window "$title" 20) || { cat "$dir/$sig.log" >&2; fail "no window titled '$title' ($sig)"; }
  for _ in $(seq 1 100); do [ "$(requests 7)" -gt "$before" ] && break; sleep 0.1; done
  [ "$(requests 7)" -gt "$before" ] || fail "the start before SIG$sig did not connect"
  [ -e "$dir/Korvex2RefV48.lock" ] || fail "no instance lock while the program runs"
  sleep 1 # the start-up reads come to an end
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  sleep 0.3
  go=$(requests 5)
  xdotool key F11
  for _ in $(seq 1 100); do [ "$(requests 5)" -ge $((go + 5)) ] && break; sleep 0.1; done
  [ "$(requests 5)" -ge $((go + 5)) ] || fail "GO did not run ($sig)"
  kill -s "$sig" "$prog"
  wait_exit "$prog" 20
  [ "$EXIT_STATUS" = "0" ] || fail "SIG$sig during GO ended the program with $EXIT_STATUS"
  [ -e "$dir/Korvex2RefV48.lock" ] && fail "SIG$sig left the instance lock behind"
  stopped=$(requests 5)
  sleep 0.5
  [ "$(requests 5)" -eq "$stopped" ] || fail "data requests after SIG$sig"
  grep -q "already running" "$dir/$sig.log" && fail "a start was refused: $(cat "$dir/$sig.log")"
done
echo "ok: SIGTERM and SIGINT during GO ended the program at once, with its lock removed"
