#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_BUILD_DIR:-$top/build}
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
jobs=${TARNEL_JOBS:-$(nproc)}
cd "$build"
ctest --output-on-failure -j "$jobs"
"$top/tools/fuzz.sh"
