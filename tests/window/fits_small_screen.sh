#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# On a 1366 x 768 screen with a window manager (openbox) and a 40-pixel desktop
# panel at the bottom, every window and panel of the program lies on the free
# room and shows all its controls, none over another: tests/window/fit_walk.py
# walks them through the accessibility tree against korvex-sim over TCP.
# KORVEX_SCREEN=WxH tries another screen; KORVEX_SHOT_DIR keeps a screenshot of each.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
self="$HERE/$(basename "$0")"
export KORVEX_SCREEN=${KORVEX_SCREEN:-1366x768}
run_in_xvfb "$self" "$@"
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${KORVEX_IN_DBUS:-}" ]; then
  KORVEX_IN_DBUS=1 exec dbus-run-session -- bash "$self" "$@"
fi
for tool in openbox xdotool xprop /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" > /dev/null || fail "$tool is not installed"
done

work=$(mktemp -d)
# openbox keeps 40 pixels at the bottom free, as a desktop panel does
sed 's#<bottom>0</bottom>#<bottom>40</bottom>#' /etc/xdg/openbox/rc.xml > "$work/rc.xml"
grep -q '<bottom>40</bottom>' "$work/rc.xml" || fail "no margins in openbox's rc.xml"
openbox --config-file "$work/rc.xml" > "$work/openbox.log" 2>&1 &
wm=$!
/usr/libexec/at-spi-bus-launcher --launch-immediately > "$work/atspi.log" 2>&1 &
bus=$!
trap 'kill ${prog:-} ${SIM_PID:-} $wm $bus 2>/dev/null' EXIT
# the window manager is up when it has set the work area; a loaded machine may take a while
for _ in $(seq 1 300); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break; sleep 0.1; done
xprop -root _NET_WORKAREA 2>/dev/null | grep -q = || { cat "$work/openbox.log" >&2; fail "openbox did not start"; }

dir=$(fresh_program_dir)
start_sim_for_program "$dir" "$dir/sim.trace"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$dir/Korvex2RefV48" > "$dir/out.log" 2>&1 &
prog=$!
/usr/bin/python3 "$HERE/fit_walk.py" "${KORVEX_SHOT_DIR:--}" ||
  { cat "$work/openbox.log" >&2; fail "the walk at $KORVEX_SCREEN found faults"; }
