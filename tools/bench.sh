#!/usr/bin/env bash
# Builds the project (tools/build.sh) and runs every benchmark program, each
# with the arguments given here (e.g. --benchmark_filter=Drag); a program
# that ends with any status but 0, a crash after its results included, fails
# the run, and the run names it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_BUILD_DIR:-$top/build}
"$top/tools/build.sh"
list="$build/benchmarks.txt"
[ -s "$list" ] || { echo "bench: no benchmarks (TARNEL_BENCHMARKS=OFF?)"; exit 1; }
failed=()
while IFS= read -r program; do
  [ -n "$program" ] || continue
  echo "bench: $(basename "$program")"
  status=0
  "$program" "$@" </dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    echo "bench: $(basename "$program") ended with status $status"
    failed+=("$(basename "$program")")
  fi
done <"$list"
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: failed: ${failed[*]}"
  exit 1
fi
