#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two shortcut keys in one go, in a real window against korvex-sim over TCP: the
# first key's operation dims the second key's button before the button's click
# comes, and that click does nothing. F11 F9: GO runs, no SEND inside it. F9 F11
# with EEPROM: SEND stores to EEPROM, no data request meanwhile, the sensor
# stays connected and the status line reports the store.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
with_accessibility "$0" "$@"
run_in_xvfb "$0" "$@"

dir=$(fresh_program_dir)
trace="$dir/sim.trace"
trap 'kill ${SIM_PID:-} ${prog:-} ${ATSPI_PID:-} 2>/dev/null' EXIT
start_accessibility_bus
start_sim_for_program "$dir" "$trace"
requests() { grep -c "REQUEST  cmd *$1 " "$trace" 2>/dev/null || true; }

"$dir/Korvex2RefV48" --trace "$dir/program.trace" > "$dir/out.log" 2>&1 &
prog=$!
win=$(wait_window "$title" 20) || fail "no window titled '$title'"
for _ in $(seq 1 100); do [ "$(requests 4)" -ge 31 ] && break; sleep 0.1; done
[ "$(requests 4)" -ge 31 ] || fail "the teach rows were not read at start"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3

# F11 F9: GO, and the SEND key's click comes while GO runs
xdotool key F11 F9
for _ in $(seq 1 100); do [ "$(requests 5)" -ge 20 ] || [ "$(requests 1)" -ge 1 ] && break; sleep 0.1; done
[ "$(requests 1)" -eq 0 ] || fail "F11 F9 ran a SEND inside GO: $(requests 1) parameter writes, $(requests 2) row writes"
[ "$(requests 5)" -ge 20 ] || fail "F11 did not start GO"
xdotool key F12
sleep 0.5

# F9 F11 with EEPROM: the GO key's click comes while the sensor stores its EEPROM
click_control Korvex2RefV48 EEPROM || fail "no EEPROM toggle in the accessibility tree"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
data=$(requests 5)
xdotool key F9 F11
for _ in $(seq 1 100); do [ "$(requests 6)" -ge 1 ] && break; sleep 0.1; done
[ "$(requests 6)" -ge 1 ] || fail "F9 with EEPROM did not store to EEPROM"
sleep 1.5
[ "$(requests 5)" -eq "$data" ] || fail "F9 F11 sent $(( $(requests 5) - data )) data requests around the EEPROM store"
grep -q "TIMEOUT" "$dir/program.trace" && fail "a time-out during F9 F11: $(grep TIMEOUT "$dir/program.trace" | head -2)"
[ -n "${KORVEX_SHOT_DIR:-}" ] && import -window root "$KORVEX_SHOT_DIR/two_keys.png"

"$BIN/x11-close" "$win"
wait_exit "$prog" 20; status=$EXIT_STATUS
[ "$status" = "0" ] || fail "exit status after closing the main window: $status"
echo "ok: no operation started inside another"
