#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the system against
# the local test gateway.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_BUILD_DIR:-$top/build}
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
echo "Built into $build; no program is runnable yet."
