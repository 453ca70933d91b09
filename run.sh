#!/usr/bin/env bash
# The main job: set up, build, then encode a built-in test signal into both output classes and
# show what came out.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/lib.sh"
cd "$ROROVIDU_ROOT"
scripts/setup.sh runtime
cmake --preset default
cmake --build --preset default -j "$(rorovidu_jobs)"
exec scripts/demo.sh
