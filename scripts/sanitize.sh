#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs it with leak checking on. Any finding fails the test it happens in.
# Usage: scripts/sanitize.sh [ctest arguments...]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
jobs="$(rorovidu_jobs)"
cd "$ROROVIDU_ROOT"

# The asan preset links Debian's shared libvorbis: its leak (see the suppressions) must show under
# the library's own function names, and a static copy inside a module that is unloaded before the
# leak check has none.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"

# The preset's test environment carries the sanitizers' options, and the programs the tests start
# inherit them, so the host program and the module are checked too. Of those options:
# intercept_tls_get_addr=0 because GCC 12's leak checker misreads the dynamic TLS it learns of
# through __tls_get_addr on Debian 12's glibc and crashes in its own scan (encodes with threads or
# a downmix, now and then); without that interception dynamic TLS is no root, which can only make
# more blocks look lost, never hide one.
# fast_unwind_on_malloc=0 because Debian's libraries have no frame pointers: the quick unwinder
# stops in the first of them, and a block that libsndfile lost would show only under libvorbis's
# names, which our own code calls too; unwound in full it shows libsndfile, which the
# suppressions name. It costs nothing measurable here (the suite took 49 s against 51 s).
ctest --preset asan -j "$jobs" "$@"
