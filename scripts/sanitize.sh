#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs it with leak checking on. Any finding fails the test it happens in.
# Usage: scripts/sanitize.sh [ctest arguments...]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
build="$here/build-asan"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
link="-fsanitize=address,undefined"

# Debian's shared libvorbis: its leak (see the suppressions) must show under the library's own
# function names, and a static copy inside a module that is unloaded before the leak check has none.
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROROVIDU_BUILD_BENCH=OFF \
  -DROROVIDU_VORBIS=system \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$link" \
  -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link" >/dev/null
cmake --build "$build" -j "$jobs"

# The programs the tests start inherit these, so the host program and the module are checked too.
# GCC 12's leak checker misreads the dynamic TLS it learns of through __tls_get_addr on Debian 12's
# glibc and crashes in its own scan (encodes with threads or a downmix, now and then); without
# that interception dynamic TLS is no root, which can only make more blocks look lost, never hide
# one.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 "$@"
