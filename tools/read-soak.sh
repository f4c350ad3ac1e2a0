#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# korvex read against korvex-sim over TCP with line faults; compares the two
# traces: every line printed must be a frame the sensor sent, in order.
# Usage: tools/read-soak.sh KORVEX COUNT INTERVAL EXTRA SIM-OPTIONS...
#   EXTRA: bytes the sensor appends to each answer (--extra N), for the comparison
#   e.g. tools/read-soak.sh build/bin/korvex 25000 0 4 --extra 4 --split 36,15
set -uo pipefail
korvex=$1 count=$2 interval=$3 extra=$4
shift 4
bin=$(cd "$(dirname "$0")/../build/bin" && pwd)
dir=$(mktemp -d)
"$bin/korvex-sim" --tcp 0 --trace "$dir/sim.trace" "$@" > "$dir/sim.out" &
sim=$!
for _ in $(seq 50); do [ -s "$dir/sim.out" ] && break; sleep 0.1; done
port=$(awk '{print $3}' "$dir/sim.out")
start=$(date +%s.%N)
"$korvex" read --tcp "127.0.0.1:$port" --count "$count" --interval "$interval" --trace "$dir/korvex.trace" \
  > "$dir/out.txt" 2> "$dir/err.txt"
status=$?
end=$(date +%s.%N)
sleep 0.3
kill "$sim"
wait "$sim" 2> /dev/null
echo "korvex read: exit $status after $(echo "$end - $start" | bc) s, $(($(wc -l < "$dir/out.txt") - 1)) lines"
cat "$dir/err.txt"
python3 - "$dir/sim.trace" "$dir/korvex.trace" "$extra" <<'PY'
import sys
def parse(path):
    for line in open(path):
        f = line.split()
        if len(f) < 4 or f[2] != 'cmd': continue
        bs = []
        for t in f[4:]:
            if len(t) == 2 and all(c in '0123456789ABCDEF' for c in t): bs.append(int(t, 16))
            else: break
        yield f[1], int(f[3]), bytes(bs)
extra = int(sys.argv[3])
sent, buf = [], b''
for kind, cmd, b in parse(sys.argv[1]):
    if cmd != 5: continue
    if kind in ('ANSWER', 'STREAM'): sent.append(b[:36])
    elif kind == 'PIECE':
        buf += b
        while len(buf) >= 36 + extra:
            sent.append(buf[:36]); buf = buf[36 + extra:]
taken = [b for kind, cmd, b in parse(sys.argv[2]) if kind in ('ANSWER', 'STREAM') and cmd == 5 and len(b) == 36]
strays = sum(1 for kind, cmd, b in parse(sys.argv[2]) if kind == 'STRAY')
i = foreign = 0
for t in taken:
    j = i
    while j < len(sent) and sent[j] != t: j += 1
    if j == len(sent): foreign += 1
    else: i = j + 1
print(f"frames sent {len(sent)}, frames taken {len(taken)}, STRAY lines {strays}, foreign frames {foreign}")
PY
rm -rf "$dir"
