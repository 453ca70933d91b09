#!/usr/bin/env bash
# Encodes a few seconds of a generated signal into both output classes and inspects the results.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$here/build/bin/rorovidu"
out="$here/build/demo"
mkdir -p "$out"
"$bin" info
