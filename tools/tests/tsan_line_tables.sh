#!/usr/bin/env bash
# The ThreadSanitizer build keeps line tables: the last -g option of every
# C++ compile line is -g1, so a report names the file and line of each frame.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CCACHE_DISABLE=1
if ! "$top/tools/tsan-configure.sh" "$work/build" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  echo "the ThreadSanitizer build cannot be configured"
  exit 1
fi
lines=$(grep -E '^ *FLAGS = .*-fsanitize=thread' "$work/build/build.ninja" || true)
if [ -z "$lines" ]; then
  echo "no compile line has -fsanitize=thread"
  exit 1
fi
bad=$(printf '%s\n' "$lines" | awk '{ g = ""; for (i = 1; i <= NF; ++i) if ($i ~ /^-g/) g = $i; if (g != "-g1") print }')
if [ -n "$bad" ]; then
  printf 'compile lines without line tables:\n%s\n' "$(printf '%s\n' "$bad" | sort -u)"
  exit 1
fi
