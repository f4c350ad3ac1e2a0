#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Publishing switched on (PlantLink.cfg) towards a broker host that never answers a
# TCP connect (a loopback port whose listen queue is full): the window comes and
# keeps drawing, F11 starts GO at its pace, the event log says the broker does not
# answer, and closing the window ends the program with status 0.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"
run_in_xvfb "$0" "$@"

dir=$(fresh_program_dir)
trace="$dir/sim.trace"
start_sim_for_program "$dir" "$trace"
sim=$SIM_PID
/usr/bin/python3 -c '
import socket, time
l = socket.socket(); l.bind(("127.0.0.1", 0)); l.listen(0)
port = l.getsockname()[1]
fill = [socket.socket() for _ in range(4)]
for s in fill:
    s.setblocking(False); s.connect_ex(("127.0.0.1", port))
print(port, flush=True)
time.sleep(600)' > "$dir/silent.out" &
silent=$!
trap 'kill $sim $silent 2>/dev/null; kill ${prog:-} 2>/dev/null' EXIT
for _ in $(seq 1 50); do [ -s "$dir/silent.out" ] && break; sleep 0.1; done
silent_port=$(head -1 "$dir/silent.out")
[ -n "$silent_port" ] || fail "the silent host did not start"
printf 'PUBLISH 1\r\nBROKER 127.0.0.1:%s\r\nTOPIC plant/test\r\nQOS 1\r\n' "$silent_port" > "$dir/PlantLink.cfg"

requests() { grep -c "REQUEST  cmd *$1 " "$trace" 2>/dev/null || true; }

"$dir/Korvex2RefV48" > "$dir/out.log" 2>&1 &
prog=$!
win=$(wait_window "$title" 20) || fail "no window titled '$title'"
for _ in $(seq 1 100); do [ "$(requests 4)" -ge 31 ] && break; sleep 0.1; done
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
xdotool key F11
sleep 1.0
first=$(requests 5)
import -window "$win" "$dir/a.png"
sleep 2.0
import -window "$win" "$dir/b.png"
running=$(( $(requests 5) - first ))
[ "$running" -ge 100 ] || fail "GO held up: $running data requests in 2 s"
cmp -s "$dir/a.png" "$dir/b.png" && fail "the window did not draw anything new in 2 s of GO"
for _ in $(seq 1 100); do grep -q "MQTT: no answer from the broker 127.0.0.1:$silent_port" "$dir"/Events-*.log 2>/dev/null && break; sleep 0.1; done
grep -q "MQTT: no answer from the broker 127.0.0.1:$silent_port" "$dir"/Events-*.log || fail "the silence was not told: $(cat "$dir"/Events-*.log)"
xdotool key F12
sleep 0.5
"$BIN/x11-close" "$win"
wait_exit "$prog" 20; status=$EXIT_STATUS
[ "$status" = "0" ] || fail "exit status after closing the main window: $status"
echo "ok: $running data requests in 2 s of GO beside a broker host that never answers"
