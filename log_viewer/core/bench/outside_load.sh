#!/usr/bin/env bash
# Times the verified load of the benchmarks' register from outside: each load
# is a process of its own (log_viewer_core_load_driver), timed by the shell,
# and `openssl speed -multi N rsa2048` runs on the same cores just before and
# just after it. No counter inside the process takes part.
#
#   outside_load.sh BUILD_DIR [LOADS]
#
# Runs on the cores the script may use (taskset -c ... outside_load.sh ...),
# at 1, 2, 4 and all of them. For each core count it prints:
#   limit_ratio  the load's wall time over the wall time OpenSSL's own
#                RSA-2048 verifications of as many signatures take on those
#                cores (openssl speed -elapsed);
#   cpu_ratio    the load's CPU time (user + system) over the CPU time those
#                verifications take there (openssl speed's own rate per CPU
#                second, per process).
# On a busy machine both sides see the same neighbours.
# Median and worst over LOADS loads (3 by default). Exits non-zero when a
# load or an openssl run fails.
set -euo pipefail
build=${1:?usage: outside_load.sh BUILD_DIR [LOADS]}
loads=${2:-3}
driver="$build/log_viewer/core/log_viewer_core_load_driver"
[ -x "$driver" ] || { echo "outside_load: no $driver (build with TARNEL_BENCHMARKS)" >&2; exit 1; }
"$driver" --prepare >/dev/null

# The cores allowed, in order.
mapfile -t cpus < <(python3 -c 'import os; print("\n".join(map(str, sorted(os.sched_getaffinity(0)))))')
counts=(1 2 4 "${#cpus[@]}")

# Verifications per second on the given cores, N processes side by side:
# per second of wall time (-elapsed) and per second of CPU time (openssl's
# default), as "WALL CPU".
rate() {
  local list=$1 n=$2 wall cpu line
  for mode in -elapsed ""; do
    line=$(taskset -c "$list" timeout 120 openssl speed $mode -seconds 3 -mr -multi "$n" rsa2048 2>/dev/null |
           grep '^+F2:' | tail -1) || { echo "outside_load: openssl speed failed on cores $list" >&2; return 1; }
    [ -n "$line" ] || { echo "outside_load: openssl speed printed no result" >&2; return 1; }
    if [ -n "$mode" ]; then wall=${line##*:}; else cpu=${line##*:}; fi
  done
  echo "$wall $cpu"
}

# Wall, user and system seconds of one load on the given cores.
load() {
  local list=$1 out TIMEFORMAT='%3R %3U %3S'
  { time taskset -c "$list" timeout 600 "$driver" >/dev/null 2>"$build/outside_load.err"; } 2>&1 ||
    { echo "outside_load: a load failed on cores $list:" >&2; cat "$build/outside_load.err" >&2; return 1; }
}

printf '%-6s %-12s %-10s %-10s %-12s %-12s %-12s %-12s\n' cores wall_verify/s wall_s cpu_s \
  limit_ratio worst cpu_ratio worst
last=""
for n in "${counts[@]}"; do
  [ "$n" -le "${#cpus[@]}" ] || continue
  [ "$n" != "$last" ] || continue
  last=$n
  list=$(IFS=,; echo "${cpus[*]:0:$n}")
  before=$(rate "$list" "$n" | tr ' ' ,)
  ratios=() cpu_ratios=() walls=() cpu_times=()
  for ((i = 0; i < loads; i++)); do
    times=$(load "$list")
    read -r wall user sys <<<"$times"
    after=$(rate "$list" "$n" | tr ' ' ,)
    # The register holds 100,000 records, each with one signature.
    figures=$(python3 -c "
b, a, n = ($before), ($after), $n
wall_rate, cpu_rate = (b[0] + a[0]) / 2, (b[1] + a[1]) / 2
wall, cpu = $wall, $user + $sys
print(wall / (100000 / wall_rate), cpu / (100000 * n / cpu_rate), wall, cpu)")
    read -r r c w u <<<"$figures"
    ratios+=("$r") cpu_ratios+=("$c") walls+=("$w") cpu_times+=("$u")
    before=$after
  done
  python3 - "$n" "${before%%,*}" "${#ratios[@]}" "${ratios[@]}" "${cpu_ratios[@]}" "${walls[@]}" "${cpu_times[@]}" <<'PY'
import statistics, sys
n, rate, k = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
v = [float(x) for x in sys.argv[4:]]
ratios, cpus, walls, cpu_times = v[:k], v[k:2*k], v[2*k:3*k], v[3*k:]
print(f"{n:<6} {rate:<12.0f} {statistics.median(walls):<10.2f} {statistics.median(cpu_times):<10.2f} "
      f"{statistics.median(ratios):<12.3f} {max(ratios):<12.3f} {statistics.median(cpus):<12.3f} {max(cpus):<12.3f}")
PY
done
