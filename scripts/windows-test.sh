#!/usr/bin/env bash
# The 32-bit Windows target: sets up what it needs, cross-builds into build-windows/ (the windows
# preset) and runs its tests under Wine, on a virtual display of their own (the dialog tests show
# real windows).
# Usage: scripts/windows-test.sh [ctest arguments...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
here="$ROROVIDU_ROOT"
build="$here/build-windows"
"$here/scripts/setup.sh" windows

jobs="$(rorovidu_jobs)"
cd "$here"
cmake --preset windows
cmake --build --preset windows -j "$jobs"

# The Wine server the build started lingers for a while; the tests get one that starts on their
# display, and none is left behind afterwards.
stop_wine() { WINEPREFIX="$build/wine-prefix" wineserver -k >/dev/null 2>&1 || true; }
stop_wine
trap stop_wine EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset windows -j "$jobs" "$@"

# The other C++ ABI of the classes (ROROVIDU_WINDOWS_ABI, cmake/RoroviduClassAbi.cmake), in a
# tree of its own: its PE tables, the host program built as Microsoft's compiler would build one,
# and every suite that needs no class in GCC's ABI.
other="$here/build-windows-msvc"
cmake --preset windows-msvc
cmake --build --preset windows-msvc -j "$jobs"
stop_other() { WINEPREFIX="$other/wine-prefix" wineserver -k >/dev/null 2>&1 || true; }
stop_other
trap 'stop_wine; stop_other' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset windows-msvc -j "$jobs" "$@"
