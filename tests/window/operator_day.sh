#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An operator's day in one real window at 1366 x 768 under openbox, against
# korvex-sim with noise on: connect, GO in NORM/INT, a counted record, GF and
# SELF with SEND, GO, the teach table, the monitor, the graph panel, the
# connection panel, GO again. tests/window/day_walk.py drives it through the
# accessibility bus and the keyboard and checks after each step what the screen
# draws against the sensor's trace. KORVEX_SHOT_DIR keeps a screenshot of each
# step; KORVEX_DAY_SKIP names steps not to check.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
self="$HERE/$(basename "$0")"
export KORVEX_SCREEN=1366x768
run_in_xvfb "$self" "$@"
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${KORVEX_IN_DBUS:-}" ]; then
  KORVEX_IN_DBUS=1 exec dbus-run-session -- bash "$self" "$@"
fi
for tool in openbox xdotool xprop import /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" > /dev/null || fail "$tool is not installed"
done

work=$(mktemp -d)
openbox > "$work/openbox.log" 2>&1 &
wm=$!
/usr/libexec/at-spi-bus-launcher --launch-immediately > "$work/atspi.log" 2>&1 &
bus=$!
trap 'kill ${prog:-} ${SIM_PID:-} $wm $bus 2>/dev/null; rm -rf "$work" "${dir:-}"' EXIT
# the window manager is up when it has set the work area; a loaded machine may take a while
for _ in $(seq 1 300); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break; sleep 0.1; done
xprop -root _NET_WORKAREA 2>/dev/null | grep -q = || { cat "$work/openbox.log" >&2; fail "openbox did not start"; }

dir=$(fresh_program_dir)
"$BIN/korvex-sim" --tcp 0 --noise 10 --trace "$dir/sim.trace" > "$dir/sim.out" 2>&1 &
SIM_PID=$!
for _ in $(seq 1 300); do grep -q '^tcp ' "$dir/sim.out" 2>/dev/null && break; sleep 0.1; done
SIM_PORT=$(awk '/^tcp /{print $3; exit}' "$dir/sim.out")
[ -n "$SIM_PORT" ] || fail "korvex-sim did not report its port"
printf '1\r\n1\r\n1\r\n127.0.0.1\r\n%s\r\n' "$SIM_PORT" > "$dir/ComSettings.cfg"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$dir/Korvex2RefV48" > "$dir/out.log" 2>&1 &
prog=$!
KORVEX_BIN=$BIN /usr/bin/python3 "$HERE/day_walk.py" "$dir" "$dir/sim.trace" "${KORVEX_SHOT_DIR:--}" ||
  { tail -5 "$dir/out.log" >&2; fail "the operator's day went wrong"; }
