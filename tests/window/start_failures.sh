#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# When the program cannot start it shows nothing, ends with -1 (255) and says
# why on exactly one line of stderr: no windowing platform, a missing or
# damaged resource file, a program folder too long for its file paths.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
run_in_xvfb "$0" "$@"

# Runs the program of folder $1 with the environment settings $2..; checks the
# status, that no window came up, and that stderr is the one line $expect.
expect_failure() {
  local dir=$1; shift
  env "$@" "$dir/Korvex2RefV48" > "$dir/out.log" 2> "$dir/err.log" &
  local pid=$!
  wait_exit "$pid" 20; local status=$EXIT_STATUS
  [ "$status" = "255" ] || fail "$case: exit status $status, not 255"
  [ -z "$(xdotool search --name "^$title\$" 2>/dev/null)" ] || fail "$case: a window was shown"
  [ "$(wc -l < "$dir/err.log")" = "1" ] || fail "$case: stderr is not one line: $(cat "$dir/err.log")"
  grep -q "^Korvex2RefV48: $expect" "$dir/err.log" || fail "$case: stderr says '$(cat "$dir/err.log")'"
}

case="unknown platform plugin"; expect="the windowing platform cannot start: "
expect_failure "$(fresh_program_dir)" QT_QPA_PLATFORM=nosuchplatform
case="no display"
expect_failure "$(fresh_program_dir)" QT_QPA_PLATFORM=xcb DISPLAY= WAYLAND_DISPLAY=

case="missing resource file"; expect="the resource file Korvex2RefV48.uir is missing$"
dir=$(fresh_program_dir); rm "$dir/Korvex2RefV48.uir"
expect_failure "$dir" QT_QPA_PLATFORM=xcb
case="damaged resource file"; expect="the resource file Korvex2RefV48.uir is damaged$"
dir=$(fresh_program_dir); head -c 3000 /dev/urandom > "$dir/Korvex2RefV48.uir"
expect_failure "$dir" QT_QPA_PLATFORM=xcb

# A folder whose own path fits but whose file paths (IPComboBox.cfg beside the
# program) would not fit 260 bytes: no file is ever used under a cut name.
case="program folder too long"; expect="the program folder is too long for its file paths$"
dir=$(fresh_program_dir); deep="$dir/"
while [ ${#deep} -lt 245 ]; do deep="${deep}d"; done
mkdir -p "$deep" && cp "$dir/Korvex2RefV48" "$dir/Korvex2RefV48.uir" "$deep/"
expect_failure "$deep" QT_QPA_PLATFORM=xcb
[ -z "$(ls "$deep" | grep -i '\.c$\|\.cf$\|ComSettings\|IPComboBox')" ] || fail "a settings file was written"
echo "ok"
