#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. With
# TARNEL_SANITIZE_IN_CI=1 (the nightly run) the whole suite then runs again
# under AddressSanitizer and UBSan (tools/sanitize.sh): that build and run
# take about 30 minutes on two cores, more than an ordinary run has left.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_BUILD_DIR:-$top/build}
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
jobs=${TARNEL_JOBS:-$(nproc)}
cd "$build"
ctest --output-on-failure -j "$jobs"
"$top/tools/fuzz.sh"
if [ "${TARNEL_SANITIZE_IN_CI:-0}" = 1 ]; then
  "$top/tools/sanitize.sh"
fi
