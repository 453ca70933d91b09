#!/usr/bin/env bash
# The main job: set up, build, then encode a built-in test signal into both output classes and
# show what came out.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh" runtime
exec "$here/scripts/demo.sh"
