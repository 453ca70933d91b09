#!/usr/bin/env bash
# The 32-bit Windows target: sets up what it needs, cross-builds into build-windows/ (the windows
# preset: the classes in the C++ ABI of Microsoft's compiler, as the players are built) and runs
# every Windows test under Wine, on a virtual display of their own (the dialog tests show real
# windows). Then the classes in GCC's ABI (build-windows-gnu/): only the four files, held to their
# export tables and one encode from their release archive, since every other line of code there
# is what the first tree already tested.
# Usage: scripts/windows-test.sh [ctest arguments...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
here="$ROROVIDU_ROOT"
"$here/scripts/setup.sh" windows

jobs="$(rorovidu_jobs)"
cd "$here"
# The Wine server a build started lingers for a while; the tests get one that starts on their
# display, and none is left behind afterwards.
stopped=()
stop_wine() {
  local tree
  for tree in "${stopped[@]}"; do
    WINEPREFIX="$tree/wine-prefix" wineserver -k >/dev/null 2>&1 || true
  done
}
trap stop_wine EXIT

for preset in windows windows-gnu; do
  tree="$here/build-$preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  stopped+=("$tree")
  stop_wine
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" -j "$jobs" "$@"
done
