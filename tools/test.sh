#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then the
# fuzz targets. With TARNEL_SANITIZE_IN_CI=1 the whole suite runs again under
# AddressSanitizer and UBSan (tools/sanitize.sh): a second build of
# everything, as long as the first, so it is run by hand before a landing.
# The test builds carry no debug information (TARNEL_DEBUG_INFO=OFF): that
# saves a third of the build. The setting stays in the build folder:
# tools/build.sh -DTARNEL_DEBUG_INFO=ON brings it back for debugging.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_BUILD_DIR:-$top/build}
# Each step says how long it took.
step_start=$SECONDS
step() { echo "test.sh: $1 took $((SECONDS - step_start)) s"; step_start=$SECONDS; }
"$top/tools/install-deps.sh"
step "installing"
"$top/tools/build.sh" -DTARNEL_DEBUG_INFO=OFF
step "the build"
jobs=${TARNEL_JOBS:-$(nproc)}
cd "$build"
ctest --output-on-failure -j "$jobs"
step "the tests"
"$top/tools/fuzz.sh" -DTARNEL_DEBUG_INFO=OFF
step "the fuzz build and runs"
sanitize=${TARNEL_SANITIZE_IN_CI:-0}
if [ "$sanitize" = 1 ]; then
  "$top/tools/sanitize.sh" -DTARNEL_DEBUG_INFO=OFF
  step "the sanitizer build and tests"
fi
