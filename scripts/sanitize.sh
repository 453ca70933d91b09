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
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
lsan="suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# GCC 12's leak checker misreads the dynamic TLS of a downmixing encode on this glibc and
# crashes in its own scan; those tests run with thread-local storage left out of the roots,
# which can only make more blocks look lost, never hide one.
tls_crash='^ConversionCli\.'
LSAN_OPTIONS="$lsan" ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 \
  -E "$tls_crash" "$@"
LSAN_OPTIONS="$lsan:use_tls=0" ctest --test-dir "$build" --output-on-failure -j "$jobs" \
  --timeout 900 -R "$tls_crash" --no-tests=error "$@"
