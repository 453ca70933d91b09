#!/usr/bin/env bash
# The test job: set up (with the decoders and the virtual display the tests use), build, test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh" test
jobs="$(nproc 2>/dev/null || echo 2)"
"$here/scripts/test-system-vorbis.sh"
exec ctest --test-dir "$here/build" --output-on-failure -j "$jobs" --timeout 600
