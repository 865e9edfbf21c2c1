#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded
# time, from its corpus and generated seeds, with its largest input size and
# its dictionary of the format's tokens. The runs share one budget of target
# seconds (TARNEL_FUZZ_BUDGET, 330: eleven targets of 30 s), so that a new
# target does not lengthen the step; each runs at least 10 s.
# TARNEL_FUZZ_SECONDS sets each target's time instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_FUZZ_BUILD_DIR:-$top/build-fuzz}
. "$top/tools/ccache-env.sh"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tools/sanitizer/lsan.supp}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTARNEL_FUZZ=ON -DTARNEL_TESTS=OFF -DTARNEL_BENCHMARKS=OFF -DTARNEL_WERROR=OFF "$@" >/dev/null
list="$build/fuzzers.txt"
[ -f "$list" ] || { echo "fuzz: no targets"; exit 0; }
mapfile -t targets < "$list"
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }
names=()
for t in "${targets[@]}"; do names+=("${t%%|*}"); done
seconds=${TARNEL_FUZZ_SECONDS:-$(( ${TARNEL_FUZZ_BUDGET:-330} / ${#targets[@]} ))}
(( seconds >= 10 )) || seconds=10
cmake --build "$build" -j "${TARNEL_JOBS:-$(nproc)}" --target "${names[@]}"
# Targets run side by side, at most one per core (and four at a time, for
# memory); a failing target's log tail is printed and the run fails.
run_one() {
  local name max_len dict corpora work
  IFS='|' read -r name max_len dict corpora <<<"$1"
  work=$(mktemp -d)
  IFS=',' read -r -a dirs <<<"$corpora"
  for d in "${dirs[@]}"; do cp -r "$d"/. "$work"/ 2>/dev/null || true; done
  # One input may take a minute: on a machine loaded several times over a
  # sub-second input has stalled past ten seconds.
  local options=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len="$max_len" -artifact_prefix="$build/")
  [ -z "$dict" ] || options+=(-dict="$dict")
  echo "fuzz: $name for ${seconds}s, inputs up to $max_len bytes"
  if ! "$build/$name" "${options[@]}" "$work" >"$work.log" 2>&1; then
    tail -50 "$work.log"; echo "fuzz: $name failed"; rm -rf "$work" "$work.log"; return 1
  fi
  rm -rf "$work" "$work.log"
}
parallel=${TARNEL_JOBS:-$(nproc)}
if (( parallel > 4 )); then parallel=4; fi
failed=0
running=0
for t in "${targets[@]}"; do
  if (( running >= parallel )); then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
while (( running > 0 )); do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
