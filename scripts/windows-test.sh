#!/usr/bin/env bash
# The 32-bit Windows target: installs what it needs, cross-builds into build-windows/ and runs its
# tests under Wine, on a virtual display of their own (the dialog tests show real windows).
# Usage: scripts/windows-test.sh [ctest arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-windows"
"$here/scripts/install-packages.sh" windows

jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROROVIDU_WERROR=ON
cmake --build "$build" -j "$jobs"

# The Wine server the build started lingers for a while; the tests get one that starts on their
# display, and none is left behind afterwards.
stop_wine() { WINEPREFIX="$build/wine-prefix" wineserver -k >/dev/null 2>&1 || true; }
stop_wine
trap stop_wine EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "$@"
