#!/usr/bin/env bash
# The suite in build/ runs on the tuned libvorbis. With Debian's shared one (the build a
# distribution makes) the module's output must equally be the library's own: this builds only
# what that check needs into build-system/ (the system preset) and runs it there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$ROROVIDU_ROOT"
jobs="$(rorovidu_jobs)"
cmake --preset system >/dev/null
cmake --build --preset system -j "$jobs" --target vorbis_libraries_test
ctest --preset system -j "$jobs"
