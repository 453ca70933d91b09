#!/usr/bin/env bash
# The suite in build/ runs on the tuned libvorbis. With Debian's shared one (the build a
# distribution makes) the module's output must equally be the library's own: this builds only
# what that check needs into build-system/ and runs it there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$here" -B "$here/build-system" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROROVIDU_VORBIS=system \
  -DROROVIDU_BUILD_BENCH=OFF >/dev/null
cmake --build "$here/build-system" -j "$jobs" --target vorbis_libraries_test
ctest --test-dir "$here/build-system" -R '^(Modes/VorbisLibraries|VorbisBuild)\.' --output-on-failure -j "$jobs" \
  --no-tests=error
