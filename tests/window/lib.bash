# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the real-window tests. Source it; $BIN is the build's bin folder.
# Runs the calling script again inside a fresh Xvfb unless it already is, then
# leaves the real display to Qt (a screen of KORVEX_SCREEN, WxH, if set). Call it first: run_in_xvfb "$0" "$@".
# Every window test is given the folder of the built programs as its first argument.
BIN=$(cd "$1" && pwd)
title="KORVEX-2DEV-Rerer V4.8" # the main window's title

run_in_xvfb() {
  if [ -z "${KORVEX_IN_XVFB:-}" ]; then
    # xvfb-run -a takes the first display number without a lock file: window tests that
    # start together look from different numbers, so they do not both take the same one.
    # -noreset: a program killed as the last client leaves the server up for the next start.
    KORVEX_IN_XVFB=1 exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-noreset -screen 0 ${KORVEX_SCREEN:-1400x1000}x24" bash "$@"
  fi
  unset QT_QPA_PLATFORM
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# Copies the program with its resource file and logos into a fresh folder, so
# that no settings file of another run lies beside it.
fresh_program_dir() {
  local dir
  dir=$(mktemp -d)
  cp "$BIN/Korvex2RefV48" "$BIN/Korvex2RefV48.uir" "$dir/"
  cp "$BIN"/*.png "$dir/" 2>/dev/null || true
  echo "$dir"
}

# Waits up to $2 seconds for a window whose name is exactly $1; prints its id.
wait_window() {
  local name=$1 limit=${2:-20} win=""
  for _ in $(seq 1 $((limit * 5))); do
    win=$(xdotool search --name "^${name}\$" 2>/dev/null | head -1)
    [ -n "$win" ] && { echo "$win"; return 0; }
    sleep 0.2
  done
  return 1
}

# Waits up to $2 seconds for process $1 (a child of this shell) to end; sets
# EXIT_STATUS to its exit status, or to "timeout" after killing it.
wait_exit() {
  local pid=$1 limit=${2:-20}
  for _ in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"; EXIT_STATUS=$?; return 0
    fi
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null; EXIT_STATUS=timeout; return 1
}

# Starts korvex-sim on a free TCP port with its trace in $2 ($1: the program's
# folder), writes a ComSettings.cfg for it there; sets SIM_PID and SIM_PORT.
start_sim_for_program() {
  local dir=$1 trace=$2
  "$BIN/korvex-sim" --tcp 0 --trace "$trace" > "$dir/sim.out" 2>&1 &
  SIM_PID=$!
  for _ in $(seq 1 300); do grep -q '^tcp ' "$dir/sim.out" 2>/dev/null && break; sleep 0.1; done
  SIM_PORT=$(awk '/^tcp /{print $3; exit}' "$dir/sim.out")
  [ -n "$SIM_PORT" ] || fail "korvex-sim did not report its port"
  printf '1\r\n1\r\n1\r\n127.0.0.1\r\n%s\r\n' "$SIM_PORT" > "$dir/ComSettings.cfg"
}

# Runs the calling script again inside a D-Bus session with the accessibility bus
# up, so that atspi_click.py finds the program's controls by name. Call it
# before run_in_xvfb: with_accessibility "$0" "$@".
with_accessibility() {
  if [ -z "${KORVEX_IN_DBUS:-}" ]; then
    KORVEX_IN_DBUS=1 exec dbus-run-session -- bash "$@"
  fi
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
}

# Clicks the control named $2 of the application $1 (after the accessibility bus
# is up inside Xvfb: start_accessibility_bus).
click_control() {
  local xy
  for _ in $(seq 1 50); do
    xy=$(/usr/bin/python3 "$HERE/atspi_click.py" "$1" "$2" 2>/dev/null) && break
    sleep 0.2
  done
  [ -n "$xy" ] || return 1
  xdotool mousemove $xy click 1
}

start_accessibility_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately > /dev/null 2>&1 &
  ATSPI_PID=$!
  sleep 0.5
}
