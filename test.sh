#!/usr/bin/env bash
# The test job: set up everything the tests use (decoders, virtual display, cross compilers,
# packaging tools, Debian's sources), check the formatting, build with the default preset and
# test; then the build on Debian's shared libvorbis with its package, the Windows target, the
# sanitizers, valgrind, and a short run of every fuzz target.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/lib.sh"
cd "$ROROVIDU_ROOT"
scripts/setup.sh test windows package
jobs="$(rorovidu_jobs)"
status=0
scripts/check-format.sh || status=$?
# The test job builds every test, the display ones included.
cmake --preset default -DROROVIDU_DISPLAY_TESTS=ON
cmake --build --preset default -j "$jobs"
# On Debian's shared libvorbis, as a distribution builds it: the module's output is the library's
# own, and the Debian package installs, runs and goes again.
scripts/test-system-vorbis.sh || status=$?
ctest --preset default -j "$jobs" || status=$?
# The same sources for the 32-bit Windows target, tested under Wine.
scripts/windows-test.sh || status=$?
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, leaks checked.
scripts/sanitize.sh || status=$?
# Every fuzz target for a short while, so a regression shows here too.
scripts/fuzz.sh 20 || status=$?
# valgrind on an encode into each class and on info, with the program as shipped.
scripts/memcheck.sh build || status=$?
exit "$status"
