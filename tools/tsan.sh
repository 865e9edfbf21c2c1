#!/usr/bin/env bash
# Builds the session, issuance and register tests with ThreadSanitizer into build-tsan/
# (or $TARNEL_TSAN_BUILD_DIR) and runs there the dictionary loader's tests (the
# worker fills the dictionaries while readers on other threads wait for them)
# and the batch run's log tests (the run's thread writes the operations log
# while another pauses and resumes the run, with and without the window's
# worker between them), and the register's tests (its loads check records on
# several threads), and the test gateway's and the demo server's tests
# (their budgets, queues and places are shared by the connections' threads
# and the workers). Any further arguments replace the session tests'
# filter (e.g. --gtest_filter='Caches*').
# Qt and OpenSSL are Debian's, not built with ThreadSanitizer: it cannot see
# their own locks (Qt's event queue, QThread::wait, OpenSSL's per-thread
# state), and what they hand between threads under them reads as races. So
# only what our code does is watched (ignore_noninstrumented_modules); a lock
# of ours left out is still found (the log tests fail without the run's).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_TSAN_BUILD_DIR:-$top/build-tsan}
jobs=${TARNEL_JOBS:-$(nproc)}
. "$top/tools/ccache-env.sh"
"$top/tools/tsan-configure.sh" "$build"
cmake --build "$build" -j "$jobs" --target session_tests issuance_tests log_viewer_core_tests \
  gateway_tests gateway_demo_tests tarnel-gateway tarnel-demo-server
cd "$build/session"
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 ignore_noninstrumented_modules=1 suppressions=$top/tools/sanitizer/tsan.supp}
if [ $# -eq 0 ]; then
  set -- --gtest_filter='*Dictionar*'
fi
./session_tests "$@"
cd "$build/issuance"
# One program each: the run starts print programs, and ThreadSanitizer ends a
# process that forks after threads were made and then makes more.
./issuance_tests --gtest_filter='BatchRun.PauseAndResumeFromTheWindowWhileTheWorkerWritesTheLog'
./issuance_tests --gtest_filter='BatchRun.AnotherThreadPausesAndResumesWhileTheRunWritesTheLog'
cd "$build/log_viewer/core"
./log_viewer_core_tests
cd "$build/testing/gateway"
./gateway_tests
cd "$build/testing/gateway/demo"
./gateway_demo_tests
