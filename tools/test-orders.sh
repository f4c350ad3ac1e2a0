#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every test program of build/bin three ways: as a whole, as a whole in a
# shuffled order (several seeds), and one test per process. Run by hand, from
# anywhere, without KORVEX_BIN_DIR: each program finds its files beside itself.
# Three programs run at a time, as CTest runs them.
# Usage: tools/test-orders.sh [BIN_DIR] [SEEDS...]   (default seeds: 1 2 3)
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" 2>/dev/null && pwd) || { echo "FAIL: no folder ${1:-build/bin}"; exit 1; }
shift || true
programs=("$bin"/test_*)
[ -x "${programs[0]}" ] || { echo "FAIL: no test program in $bin"; exit 1; }
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
export QT_QPA_PLATFORM=offscreen
unset KORVEX_BIN_DIR
parallel=3

# check_program PROGRAM SEEDS...: prints one line per failed run and its failures
check_program() {
  local prog=$1 name log
  shift
  name=$(basename "$prog")
  log=$(mktemp)
  run() { # what, command...
    local what=$1
    shift
    if ! (cd /tmp && "$@") > "$log" 2>&1; then
      echo "FAIL: $name $what"
      grep -E '^\[  FAILED  \]|Failure' "$log" | head -10
    fi
  }
  run whole "$prog"
  for seed in "$@"; do run "shuffled (seed $seed)" "$prog" --gtest_shuffle --gtest_random_seed="$seed"; done
  while read -r test; do
    run "$test alone" "$prog" --gtest_filter="$test"
  done < <("$prog" --gtest_list_tests 2>/dev/null | awk '/^[^ ]/ {suite=$1; next} {print suite $1}')
  rm -f "$log"
  echo "$name: done"
}
export -f check_program

report=$(printf '%s\n' "${programs[@]}" | xargs -P "$parallel" -I{} bash -c 'check_program "$@"' _ {} "${seeds[@]}")
echo "$report"
if echo "$report" | grep -q '^FAIL'; then exit 1; fi
if [ "$(echo "$report" | grep -c ': done$')" -ne ${#programs[@]} ]; then
  echo "FAIL: not every test program ran to its end"
  exit 1
fi
echo "every test program passes whole, shuffled (seeds ${seeds[*]}) and one test per process"
