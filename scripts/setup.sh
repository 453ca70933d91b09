#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds into build/.
# Usage: scripts/setup.sh [runtime|test]   (test adds the decoders and the virtual display)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-packages.sh" "${1:-runtime}"

# The test job holds the code to its warnings and builds every test, the display ones included.
options=()
if [ "${1:-runtime}" = test ]; then
  options+=(-DROROVIDU_WERROR=ON -DROROVIDU_DISPLAY_TESTS=ON)
fi

jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$here/build" -j "$jobs"
