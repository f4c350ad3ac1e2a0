#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# In a real window against korvex-sim: a right click on a dimmed control (BIAS,
# dimmed under EVALMODE NORM/INT) shows its help box, which Return closes.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
with_accessibility "$0" "$@"
run_in_xvfb "$0" "$@"

dir=$(fresh_program_dir)
trap 'kill ${SIM_PID:-} ${prog:-} ${ATSPI_PID:-} 2>/dev/null' EXIT
start_accessibility_bus
start_sim_for_program "$dir" "$dir/sim.trace"
requests() { grep -c "REQUEST  cmd *$1 " "$dir/sim.trace" 2>/dev/null || true; }

"$dir/Korvex2RefV48" > "$dir/out.log" 2>&1 &
prog=$!
win=$(wait_window "$title" 20) || fail "no window titled '$title'"
for _ in $(seq 1 100); do [ "$(requests 4)" -ge 31 ] && break; sleep 0.1; done
[ "$(requests 4)" -ge 31 ] || fail "the teach rows were not read at start"

xy=""
for _ in $(seq 1 50); do
  xy=$(/usr/bin/python3 "$HERE/atspi_click.py" Korvex2RefV48 BIAS 2>/dev/null) && break
  sleep 0.2
done
[ -n "$xy" ] || fail "no BIAS in the accessibility tree"
xdotool mousemove $xy click 3
box=$(wait_window "INFO!" 10) || fail "a right click on the dimmed BIAS showed no help"
[ -n "${KORVEX_SHOT_DIR:-}" ] && import -window root "$KORVEX_SHOT_DIR/help_dimmed.png"
xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key Return
for _ in $(seq 1 50); do [ -z "$(xdotool search --name '^INFO!$' 2>/dev/null)" ] && break; sleep 0.1; done
[ -z "$(xdotool search --name '^INFO!$' 2>/dev/null)" ] || fail "the help box did not close"

"$BIN/x11-close" "$win"
wait_exit "$prog" 20; status=$EXIT_STATUS
[ "$status" = "0" ] || fail "exit status after closing the main window: $status"
echo "ok: the dimmed BIAS gave its help"
