#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the fuzz preset) and runs each for SECONDS (10 when not
# given) from a scratch copy of its seeds in fuzz/corpus/NAME/, so that the committed corpus stays
# as it is. Prints the executions each target reached; fails when any target finds a crash, a leak
# or undefined behaviour, and leaves the input that shows it in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin=build/fuzz/fuzz
runs=build/fuzz/runs
findings=build/fuzz/findings
rm -rf "$runs"
mkdir -p "$runs" "$findings"
failed=()
summary=()
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  [ -x "$bin/$target" ] || { echo "$target: not built" >&2; failed+=("$target"); continue; }
  mkdir -p "$runs/$target/corpus"
  cp "$seeds"* "$runs/$target/corpus/"
  echo "== $target for ${seconds}s"
  status=0
  "$bin/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" "$runs/$target/corpus" >"$runs/$target/log" 2>&1 ||
    status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$runs/$target/log")
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    # The sanitizer's or libFuzzer's report, and the input it was found with.
    grep -E -A40 '^==[0-9]+==|runtime error|deadly signal|Test unit written' "$runs/$target/log" |
      head -80 >&2 || tail -40 "$runs/$target/log" >&2
    summary+=("$target: FAILED (exit $status) after ${executions:-?} executions")
  else
    summary+=("$target: ${executions:-?} executions in ${seconds}s")
  fi
  grep '^stat::' "$runs/$target/log"
done

echo "== fuzzing"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "findings in: ${failed[*]} (inputs in $findings/, logs in $runs/)" >&2
  exit 1
fi
