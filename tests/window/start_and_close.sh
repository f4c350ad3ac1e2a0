#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program starts in a real window, shows the main window with its title, and
# ends with status 0 when the main window is closed. Without its resource file, or
# with a damaged one, it ends with -1 (255) and shows no window.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
run_in_xvfb "$0" "$@"

dir=$(fresh_program_dir)
"$dir/Korvex2RefV48" > "$dir/out.log" 2>&1 &
pid=$!
win=$(wait_window "$title" 20) || fail "no window titled '$title'"
[ -n "${KORVEX_SHOT_DIR:-}" ] && import -window root "$KORVEX_SHOT_DIR/start.png"
"$BIN/x11-close" "$win"
wait_exit "$pid" 20; status=$EXIT_STATUS
[ "$status" = "0" ] || fail "exit status after closing the main window: $status"

for variant in missing damaged; do
  dir=$(fresh_program_dir)
  if [ "$variant" = missing ]; then rm "$dir/Korvex2RefV48.uir"; else head -c 3000 /dev/urandom > "$dir/Korvex2RefV48.uir"; fi
  "$dir/Korvex2RefV48" > "$dir/out.log" 2>&1 &
  pid=$!
  wait_exit "$pid" 20; status=$EXIT_STATUS
  [ "$status" = "255" ] || fail "$variant resource file: exit status $status, not 255"
  [ -z "$(xdotool search --name "^$title\$" 2>/dev/null)" ] || fail "$variant resource file: a window was shown"
done
echo "ok"
