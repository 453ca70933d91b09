#!/usr/bin/env bash
# The test job: set up (with the decoders and the virtual display the tests use), build, test;
# then the same for the Windows target, under the sanitizers and valgrind, and a short run of
# every fuzz target.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh" test
jobs="$(nproc 2>/dev/null || echo 2)"
"$here/scripts/test-system-vorbis.sh"
status=0
ctest --test-dir "$here/build" --output-on-failure -j "$jobs" --timeout 600 || status=$?
# The same sources for the 32-bit Windows target, tested under Wine.
"$here/scripts/windows-test.sh" || status=$?
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, leaks checked.
"$here/scripts/sanitize.sh" || status=$?
# Every fuzz target for a short while, so a regression shows here too.
"$here/scripts/fuzz.sh" 20 || status=$?
# valgrind on an encode into each class and on info, with the program as shipped.
"$here/scripts/memcheck.sh" "$here/build" || status=$?
exit "$status"
