#!/usr/bin/env bash
# Configures the ThreadSanitizer build of tools/tsan.sh in the folder given
# (default: build-tsan/, or $TARNEL_TSAN_BUILD_DIR): no debug information
# but the line tables its reports name files and lines with.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${TARNEL_TSAN_BUILD_DIR:-$top/build-tsan}}
. "$top/tools/ccache-env.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNEL_BENCHMARKS=OFF \
  -DTARNEL_DEBUG_INFO=OFF "-DCMAKE_CXX_FLAGS=-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
