#!/usr/bin/env bash
# Runs every test program of build/bin three ways: as a whole, as a whole in a
# shuffled order (several seeds), and one test per process. Run by hand, from
# anywhere, without KORVEX_BIN_DIR: each program finds its files beside itself.
# Usage: tools/test-orders.sh [BIN_DIR] [SEEDS...]   (default seeds: 1 2 3)
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
shift || true
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
export QT_QPA_PLATFORM=offscreen
unset KORVEX_BIN_DIR
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=0

check() { # name, command...
  local name=$1
  shift
  if ! (cd /tmp && "$@") > "$log" 2>&1; then
    echo "FAIL: $name"
    grep -E '^\[  FAILED  \]|Failure' "$log" | head -10
    failed=1
  fi
}

for prog in "$bin"/test_*; do
  [ -x "$prog" ] || continue
  name=$(basename "$prog")
  check "$name whole" "$prog"
  for seed in "${seeds[@]}"; do
    check "$name shuffled (seed $seed)" "$prog" --gtest_shuffle --gtest_random_seed="$seed"
  done
  while read -r test; do
    check "$name $test alone" "$prog" --gtest_filter="$test"
  done < <("$prog" --gtest_list_tests 2>/dev/null | awk '/^[^ ]/ {suite=$1; next} {print suite $1}')
  echo "$name: done"
done
exit $failed
