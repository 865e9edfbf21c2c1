#!/usr/bin/env bash
# Builds and runs the benchmark programs: every one the build lists, or those
# named ("tools/bench.sh layout_editor_bench -- --benchmark_min_time=0.2";
# what follows "--" goes to each program). A program that ends with any
# status but 0, a crash after its results included, fails the run, and so
# does a benchmark that reports an error (state.SkipWithError: the program
# still ends with 0; its results, kept as JSON, say so); the run names them.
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
# The benchmarks a results file says ended with an error, with the error.
errors_in() {
  python3 - "$1" <<'PY'
import json, sys
try:
    with open(sys.argv[1]) as f:
        results = json.load(f)
except (OSError, ValueError) as e:
    print(f"no readable results: {e}")
    sys.exit()
for b in results.get("benchmarks", []):
    if b.get("error_occurred"):
        print(f"{b.get('name')}: {b.get('error_message', '')}")
PY
}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
failed=()
for program in "${programs[@]}"; do
  name=$(basename "$program")
  echo "bench: $name"
  status=0
  "$program" "$@" --benchmark_out="$results/$name.json" --benchmark_out_format=json </dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    echo "bench: $name ended with status $status"
    failed+=("$name")
    continue
  fi
  errors=$(errors_in "$results/$name.json")
  if [ -n "$errors" ]; then
    echo "bench: $name reported an error:"
    printf '%s\n' "$errors" | sed 's/^/bench:   /'
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: failed: ${failed[*]}"
  exit 1
fi
