#!/usr/bin/env bash
# Builds everything with AddressSanitizer, UBSan and checked containers into
# build-sanitize/ (or $TARNEL_SANITIZE_BUILD_DIR) and runs every test there.
# The first sanitizer report stops the test that made it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_SANITIZE_BUILD_DIR:-$top/build-sanitize}
jobs=${TARNEL_JOBS:-$(nproc)}
. "$top/tools/ccache-env.sh"
# GCC 12's runtime follows each dynamic TLS block glibc hands out through
# __tls_get_addr, and takes a heap block that starts 16 bytes into a page for
# an old glibc's block header: it then reads the allocator's own header as
# the block's bounds, and LeakSanitizer's scan crashes at exit (seen with the
# JPEG library Qt's image plugin loads). glibc allocates those blocks with
# malloc and reaches them from the thread's vector, so the scan finds them
# as heap blocks without the hook.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tools/sanitizer/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNEL_SANITIZE=ON -DTARNEL_BENCHMARKS=OFF "$@"
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs"
