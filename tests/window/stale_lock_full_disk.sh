#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A program that crashed leaves its instance lock behind; on a full data disk
# the next start cannot make the lock Qt needs to take the old one over. The
# lock of a program that is gone never stops a start: it is removed (which
# frees the room for the new one), the start goes on without a box and ends as
# usual. Where no lock can be made at all, the start says so and goes on. The full disk is a small tmpfs in a mount namespace of the
# test's own (gone with it); where this machine allows none, the test is skipped.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
run_in_xvfb "$0" "$@"

dir=$(fresh_program_dir)
trap 'kill ${prog:-} ${full:-} 2>/dev/null; rm -rf "$dir"' EXIT
mkdir "$dir/disk"
if ! unshare -rm true 2> /dev/null; then
  echo "skipped: no mount namespace here"
  exit 0
fi

# the crashed program: no settings, so it ends on the connection panel
"$dir/Korvex2RefV48" > "$dir/first.log" 2>&1 &
prog=$!
wait_window "$title" 20 > /dev/null || fail "no window titled '$title'"
kill -9 "$prog"
wait "$prog" 2> /dev/null
[ -e "$dir/Korvex2RefV48.lock" ] || fail "the crashed program left no lock"

# the same folder on a disk that is full: the program, its files and the old lock, then a filler
unshare -rm bash -c '
  mount -t tmpfs -o size=16m tmpfs "$1/disk" || exit 3
  cp -a "$1"/Korvex2RefV48 "$1"/Korvex2RefV48.uir "$1"/Korvex2RefV48.lock "$1"/*.png "$1/disk/" || exit 3
  dd if=/dev/zero of="$1/disk/filler" bs=64k > /dev/null 2>&1
  exec "$1/disk/Korvex2RefV48"' _ "$dir" > "$dir/second.log" 2>&1 &
full=$!
win=$(wait_window "$title" 20) || {
  if ! kill -0 "$full" 2> /dev/null; then
    wait "$full"
    [ $? = 3 ] && { echo "skipped: no tmpfs mount here"; exit 0; }
  fi
  xdotool search --name "^ATTENTION!\$" > /dev/null 2>&1 && fail "a box held the start: $(cat "$dir/second.log")"
  cat "$dir/second.log" >&2
  fail "the start on the full disk showed no window"
}
xdotool search --name "^ATTENTION!\$" > /dev/null 2>&1 && fail "a box held the start: $(cat "$dir/second.log")"
grep -q "already running" "$dir/second.log" && fail "a program that is gone was taken as running"
"$BIN/x11-close" "$win"
wait_exit "$full" 20
[ "$EXIT_STATUS" = "0" ] || fail "the start on the full disk ended with $EXIT_STATUS"

# the same full disk without an old lock to free room: no lock can be made at
# all; the start goes on and says so
unshare -rm bash -c '
  mount -t tmpfs -o size=16m tmpfs "$1/disk" || exit 3
  cp -a "$1"/Korvex2RefV48 "$1"/Korvex2RefV48.uir "$1"/*.png "$1/disk/" || exit 3
  dd if=/dev/zero of="$1/disk/filler" bs=64k > /dev/null 2>&1
  exec "$1/disk/Korvex2RefV48"' _ "$dir" > "$dir/third.log" 2>&1 &
full=$!
win=$(wait_window "$title" 20) || { cat "$dir/third.log" >&2; fail "the start without room for a lock showed no window"; }
for _ in $(seq 1 50); do grep -q "cannot be made" "$dir/third.log" && break; sleep 0.1; done
grep -q "The instance lock Korvex2RefV48.lock cannot be made in $dir/disk (the disk is full" "$dir/third.log" ||
  fail "the lock that could not be made was not said: $(cat "$dir/third.log")"
"$BIN/x11-close" "$win"
wait_exit "$full" 20
[ "$EXIT_STATUS" = "0" ] || fail "the start without room for a lock ended with $EXIT_STATUS"
echo "ok: a lock left by a crashed program on a full disk stopped no start; a lock that could not be made was said"
