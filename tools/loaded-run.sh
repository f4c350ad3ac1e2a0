#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the whole ctest suite on a loaded machine: every test niced and pinned to one
# core that two busy loops share with it (the loops end with the run, or after 2 h).
# Usage: tools/loaded-run.sh [CORE] [RUNS]   (default core: the last one; runs: 1)
# With CORE "0,1" the run is on two cores without busy loops, as a small CI machine.
# LOADED_RUN_LOG sets the log path prefix (default /tmp/loaded-run; the run number and .log follow).
# LOADED_RUN_TESTS runs only the tests whose names match it (ctest -R), e.g. window_operator_day.
set -uo pipefail
cd "$(dirname "$0")/../build"
core=${1:-$(($(nproc) - 1))}
runs=${2:-1}
export QT_QPA_PLATFORM=offscreen
status=0
for run in $(seq 1 "$runs"); do
  loops=()
  if [[ $core != *,* ]]; then
    for _ in 1 2; do
      taskset -c "$core" timeout 7200 sh -c 'while :; do :; done' &
      loops+=($!)
    done
  fi
  log="${LOADED_RUN_LOG:-/tmp/loaded-run}-$run.log"
  start=$(date +%s)
  filter=()
  [ -z "${LOADED_RUN_TESTS:-}" ] || filter=(-R "$LOADED_RUN_TESTS")
  taskset -c "$core" nice -n 10 ctest -j2 --timeout 600 --output-on-failure "${filter[@]}" > "$log" 2>&1
  rc=$?
  [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null
  wait "${loops[@]}" 2>/dev/null
  echo "run $run on core(s) $core: exit $rc, $(($(date +%s) - start)) s, $(grep -E 'tests passed' "$log")"
  [ $rc -eq 0 ] || { status=1; grep -E '\(Failed\)|\(Timeout\)|\(SEGFAULT\)' "$log"; }
done
exit $status
