#!/usr/bin/env bash
# Builds the session and issuance tests with ThreadSanitizer into build-tsan/
# (or $TARNEL_TSAN_BUILD_DIR) and runs there the dictionary loader's tests (the
# worker fills the dictionaries while readers on other threads wait for them)
# and the batch run's log test (the worker writes the operations log while the
# window pauses and resumes the run). Any further arguments replace the session
# tests' filter (e.g. --gtest_filter='Caches*').
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_TSAN_BUILD_DIR:-$top/build-tsan}
jobs=${TARNEL_JOBS:-$(nproc)}
. "$top/tools/ccache-env.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNEL_BENCHMARKS=OFF \
  -DTARNEL_DEBUG_INFO=OFF "-DCMAKE_CXX_FLAGS=-fsanitize=thread -g1" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
cmake --build "$build" -j "$jobs" --target session_tests issuance_tests
cd "$build/session"
export QT_QPA_PLATFORM=offscreen TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 suppressions=$top/tools/sanitizer/tsan.supp}
if [ $# -eq 0 ]; then
  set -- --gtest_filter='*Dictionar*'
fi
./session_tests "$@"
cd "$build/issuance"
./issuance_tests --gtest_filter='BatchRun.PauseAndResumeFromTheWindowWhileTheWorkerWritesTheLog'
