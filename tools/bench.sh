#!/usr/bin/env bash
# Builds and runs the benchmark programs: every one the build lists, or those
# named ("tools/bench.sh layout_editor_bench -- --benchmark_min_time=0.2";
# what follows "--" goes to each program). A program that ends with any
# status but 0, a crash after its results included, fails the run, and the
# run names it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_BUILD_DIR:-$top/build}
wanted=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do wanted+=("$1"); shift; done
[ $# -eq 0 ] || shift
. "$top/tools/ccache-env.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
list="$build/benchmarks.txt"
programs=()
while IFS= read -r program; do
  [ -n "$program" ] || continue
  name=$(basename "$program")
  if [ ${#wanted[@]} -eq 0 ] || printf '%s\n' "${wanted[@]}" | grep -qx "$name"; then
    programs+=("$program")
  fi
done <"$list"
[ ${#programs[@]} -gt 0 ] || { echo "bench: no such benchmark (or TARNEL_BENCHMARKS=OFF)"; exit 1; }
names=()
for p in "${programs[@]}"; do names+=("$(basename "$p")"); done
cmake --build "$build" -j "${TARNEL_JOBS:-$(nproc)}" --target "${names[@]}"
failed=()
for program in "${programs[@]}"; do
  echo "bench: $(basename "$program")"
  status=0
  "$program" "$@" </dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    echo "bench: $(basename "$program") ended with status $status"
    failed+=("$(basename "$program")")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: failed: ${failed[*]}"
  exit 1
fi
