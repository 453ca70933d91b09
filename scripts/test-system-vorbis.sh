#!/usr/bin/env bash
# The suite in build/ runs on the tuned libvorbis. With Debian's shared one (the build a
# distribution makes) the module's output must equally be the library's own, and the Debian
# package comes from such a build: this builds only what the check and the package need into
# build-system/ (the system preset), runs the check there, then makes the package and tests it
# (scripts/test-debian-package.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$ROROVIDU_ROOT"
jobs="$(rorovidu_jobs)"
cmake --preset system >/dev/null
cmake --build --preset system -j "$jobs" --target vorbis_libraries_test rorovidu_package_contents
status=0
ctest --preset system -j "$jobs" || status=$?
scripts/test-debian-package.sh build-system || status=$?
exit "$status"
